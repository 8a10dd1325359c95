/// @file token.cpp
/// @brief Token equality, conversions, "Expected ..." diagnostics and the debug text.
#include "syntax/tokens/token.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "data/internal_error.h"

namespace zevrik {
namespace {

// The debug text is built as a small tree first and then written in one of two layouts,
// so the compact and the multi-line forms can never disagree about their content.
struct DebugNode {
  // A Leaf writes its text alone, a Record "Name { field: value }", a Wrapper "Name(a, b)" and a
  // List "[a, b]".
  enum class Shape : std::uint8_t { Leaf, Record, Wrapper, List };
  Shape shape = Shape::Leaf;
  std::string text;  // the leaf's text, or the record's or wrapper's name
  // Runs in step with `children` for a Record: entry i names child i. The other shapes leave it
  // empty, and write_node reads it for records only.
  std::vector<std::string> field_names;
  std::vector<DebugNode> children;

  static DebugNode leaf(std::string text) { return DebugNode{Shape::Leaf, std::move(text), {}, {}}; }
  static DebugNode wrapper(std::string name, std::vector<DebugNode> items) {
    return DebugNode{Shape::Wrapper, std::move(name), {}, std::move(items)};
  }
  static DebugNode list(std::vector<DebugNode> items) { return DebugNode{Shape::List, {}, {}, std::move(items)}; }
  static DebugNode record(std::string name) { return DebugNode{Shape::Record, std::move(name), {}, {}}; }

  // Callable only on a temporary, so records are built as one chained expression. It returns a
  // reference to that same temporary, so the chain's result has to be moved into a DebugNode
  // before the full expression ends. Pushing name and value together keeps the two lists the same
  // length.
  DebugNode&& field(std::string name, DebugNode value) && {
    field_names.push_back(std::move(name));
    children.push_back(std::move(value));
    return std::move(*this);
  }
};

// Writes a node and, by recursion, its children. `indent` is the indentation of the line the node
// starts on; the node does not write that indentation itself, because its parent has already put
// the spaces and any field name there.
void write_node(const DebugNode& node, bool pretty, std::size_t indent, std::string& out) {
  using Shape = DebugNode::Shape;
  if (node.shape == Shape::Leaf) {
    out += node.text;
    return;
  }
  // Both layouts treat a childless node alike: a record or wrapper shrinks to its bare name
  // without brackets, while a list, having no name, needs "[]" to be visible.
  if (node.children.empty()) {
    out += node.shape == Shape::List ? "[]" : node.text;
    return;
  }
  const char* open = node.shape == Shape::Record ? " {" : node.shape == Shape::Wrapper ? "(" : "[";
  const char* close = node.shape == Shape::Record ? "}" : node.shape == Shape::Wrapper ? ")" : "]";
  // A list's text is empty, so this adds nothing for it.
  out += node.text;
  out += open;
  if (pretty) {
    out += '\n';
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      out.append(indent + 4, ' ');
      if (node.shape == Shape::Record) {
        out += node.field_names[i];
        out += ": ";
      }
      write_node(node.children[i], pretty, indent + 4, out);
      // In the multi-line layout the last child gets a comma too; the compact layout puts commas
      // only between children.
      out += ",\n";
    }
    out.append(indent, ' ');
  } else {
    // Only records are padded inside their brackets: "Position { line: 0, character: 4 }" but
    // "Some(x)".
    if (node.shape == Shape::Record) out += ' ';
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      if (i > 0) out += ", ";
      if (node.shape == Shape::Record) {
        out += node.field_names[i];
        out += ": ";
      }
      write_node(node.children[i], pretty, indent, out);
    }
    if (node.shape == Shape::Record) out += ' ';
  }
  out += close;
}

std::string render(const DebugNode& node, bool pretty) {
  std::string out;
  write_node(node, pretty, 0, out);
  return out;
}

DebugNode quoted(std::string_view utf8) { return DebugNode::leaf(debug_quoted(utf8)); }
DebugNode quoted(const Latin1String& text) { return quoted(text.to_utf8()); }
DebugNode number(std::uint64_t n) { return DebugNode::leaf(std::to_string(n)); }

DebugNode some_or_none(std::optional<DebugNode> value) {
  if (!value) return DebugNode::leaf("None");
  // The vector is filled by push_back because the elements of an initializer list are const and
  // would be copied, whole subtree included, instead of moved.
  std::vector<DebugNode> items;
  items.push_back(std::move(*value));
  return DebugNode::wrapper("Some", std::move(items));
}

DebugNode one(std::string name, DebugNode item) {
  std::vector<DebugNode> items;
  items.push_back(std::move(item));
  return DebugNode::wrapper(std::move(name), std::move(items));
}

DebugNode two(std::string name, DebugNode first, DebugNode second) {
  std::vector<DebugNode> items;
  items.push_back(std::move(first));
  items.push_back(std::move(second));
  return DebugNode::wrapper(std::move(name), std::move(items));
}

DebugNode position_node(Position p) {
  return DebugNode::record("Position").field("line", number(p.line)).field("character", number(p.character));
}

DebugNode range_node(const Range& r) {
  return DebugNode::record("Range").field("start", position_node(r.start)).field("end", position_node(r.end));
}

DebugNode src_pos_node(const SrcPos& pos) {
  const FileId& id = pos.source.file_id();
  DebugNode file_id = DebugNode::record("FileId")
                          .field("name", one("FilePath", quoted(id.name.to_string())))
                          .field("hash", number(id.hash));
  // The contents are shown as a fixed "...", so the debug text of a position does not grow with
  // the size of its file.
  DebugNode unique = DebugNode::record("UniqueSource").field("file_id", std::move(file_id)).field("contents", quoted("..."));
  return DebugNode::record("SrcPos").field("source", one("Source", std::move(unique))).field("range", range_node(pos.range));
}

DebugNode symbol_node(const Symbol& symbol) {
  // A symbol without a name is shown with an empty one; its id still identifies it.
  return DebugNode::record("Symbol").field("id", number(symbol.id)).field("name", quoted(symbol.name ? *symbol.name : Latin1String()));
}

DebugNode bit_string_node(const BitString& b) {
  return DebugNode::record("BitString")
      .field("length", some_or_none(b.length ? std::optional<DebugNode>(number(*b.length)) : std::nullopt))
      .field("base", DebugNode::leaf(std::string(base_specifier_name(b.base))))
      .field("value", quoted(b.value));
}

DebugNode abstract_literal_node(const AbstractLiteral& literal) {
  if (const auto* i = std::get_if<AbstractLiteral::Integer>(&literal.number)) return one("Integer", number(i->value));
  return one("Real", DebugNode::leaf(debug_real(std::get<AbstractLiteral::Real>(literal.number).value)));
}

// Bit strings and numbers show both the text as written and the decoded value. A string's
// `percent` flag is not shown, so two strings that differ only in it print alike.
DebugNode value_node(const Value& value) {
  struct Visitor {
    DebugNode operator()(const IdentifierValue& v) const { return one("Identifier", symbol_node(v.symbol)); }
    DebugNode operator()(const StringValue& v) const { return one("String", quoted(v.text)); }
    DebugNode operator()(const BitStringValue& v) const {
      return two("BitString", quoted(v.text), bit_string_node(v.bit_string));
    }
    DebugNode operator()(const AbstractLiteralValue& v) const {
      return two("AbstractLiteral", quoted(v.text), abstract_literal_node(v.literal));
    }
    // Shown as the byte's decimal number, not as a letter: the character a gives "Character(97)".
    DebugNode operator()(const CharacterValue& v) const { return one("Character", number(v.byte)); }
    DebugNode operator()(const TextValue& v) const { return one("Text", quoted(v.text)); }
    DebugNode operator()(const NoValue&) const { return DebugNode::leaf("None"); }
  };
  return std::visit(Visitor{}, value);
}

DebugNode comment_node(const Comment& c) {
  return DebugNode::record("Comment")
      .field("value", quoted(c.value))
      .field("range", range_node(c.range))
      .field("multi_line", DebugNode::leaf(c.multi_line ? "true" : "false"));
}

// A null pointer gives "None", whereas a present but empty record gives "Some(TokenComments {
// leading: [], trailing: None })", so the two cases can be told apart in the text.
DebugNode comments_node(const TokenComments* comments) {
  if (!comments) return DebugNode::leaf("None");
  std::vector<DebugNode> leading;
  for (const Comment& c : comments->leading) leading.push_back(comment_node(c));
  DebugNode record =
      DebugNode::record("TokenComments")
          .field("leading", DebugNode::list(std::move(leading)))
          .field("trailing", some_or_none(comments->trailing ? std::optional<DebugNode>(comment_node(*comments->trailing))
                                                             : std::nullopt));
  return one("Some", std::move(record));
}

// The comments come from the argument and not from the token, so a token that has comments still
// prints "comments: None" when the caller passes null.
DebugNode token_node(const Token& token, const Source& source, const TokenComments* comments) {
  return DebugNode::record("Token")
      .field("kind", DebugNode::leaf(std::string(kind_name(token.kind))))
      .field("value", value_node(token.value()))
      .field("pos", src_pos_node(token.pos(source)))
      .field("comments", comments_node(comments));
}

}  // namespace

std::string_view base_specifier_name(BaseSpecifier base) {
  // Indexed by the enumerator's number, so the order must match BaseSpecifier: B is 0 and D is 9.
  // A new base needs its name at the same place here.
  static constexpr std::array<std::string_view, 10> kNames = {"B", "O", "X", "UB", "UO", "UX", "SB", "SO", "SX", "D"};
  return kNames[static_cast<std::size_t>(base)];
}

bool operator==(const AbstractLiteral& a, const AbstractLiteral& b) {
  // An integer never equals a real, even 1 and 1.0. The std::get calls below also rely on both
  // sides holding the same alternative.
  if (a.number.index() != b.number.index()) return false;
  if (const auto* i = std::get_if<AbstractLiteral::Integer>(&a.number)) {
    return i->value == std::get<AbstractLiteral::Integer>(b.number).value;
  }
  // By bits: an overflowing literal (0.0e400 is NaN) must still equal itself.
  return std::bit_cast<std::uint64_t>(std::get<AbstractLiteral::Real>(a.number).value) ==
         std::bit_cast<std::uint64_t>(std::get<AbstractLiteral::Real>(b.number).value);
}

bool value_eq(const Value& a, const Value& b) {
  // This has to come first: the visitor reads `other` with std::get, which throws when the
  // alternatives differ.
  if (a.index() != b.index()) return false;
  struct Visitor {
    const Value& other;
    bool operator()(const IdentifierValue& v) const { return v.symbol.id == std::get<IdentifierValue>(other).symbol.id; }
    // The `percent` flag is left out, so the same text between quotes or percent signs counts as
    // equal.
    bool operator()(const StringValue& v) const { return v.text == std::get<StringValue>(other).text; }
    bool operator()(const BitStringValue& v) const {
      const auto& o = std::get<BitStringValue>(other);
      return v.text == o.text && v.bit_string == o.bit_string;
    }
    bool operator()(const AbstractLiteralValue& v) const {
      const auto& o = std::get<AbstractLiteralValue>(other);
      return v.text == o.text && v.literal == o.literal;
    }
    bool operator()(const CharacterValue& v) const { return v.byte == std::get<CharacterValue>(other).byte; }
    bool operator()(const TextValue& v) const { return v.text == std::get<TextValue>(other).text; }
    bool operator()(const NoValue&) const { return true; }
  };
  return std::visit(Visitor{b}, a);
}

Value Token::value() const {
  // Identifiers are handled apart from the rest because their payload is a bare Symbol and not an
  // IdentifierValue; get_if refuses that type at compile time.
  if (const Symbol* s = symbol()) return IdentifierValue{*s};
  if (value_payload() == nullptr || value_index == value_index_of<NoValue>()) return NoValue{};
  if (const auto* v = get_if<StringValue>()) return *v;
  if (const auto* v = get_if<BitStringValue>()) return *v;
  if (const auto* v = get_if<AbstractLiteralValue>()) return *v;
  if (const auto* v = get_if<CharacterValue>()) return *v;
  if (const auto* v = get_if<TextValue>()) return *v;
  return NoValue{};
}

// Tests run from cheap to costly: kind and index, then the symbol id or the payload address, and
// only at the end a comparison that copies both values out of the store.
bool Token::eq(const Token& other) const {
  if (kind != other.kind || value_index != other.value_index) return false;
  if (value_index == value_index_of<NoValue>()) return true;
  // Both tokens are identifiers here, and each must have its payload set, since the symbols are
  // read without a null test.
  if (value_index == value_index_of<IdentifierValue>()) return symbol()->id == other.symbol()->id;
  // The same address means the same value. This settles copies of one token, and also equal
  // characters made by the store, which share one table entry per byte.
  if (value_payload() == other.value_payload()) return true;
  return value_eq(value(), other.value());
}

namespace {

constexpr std::array<CharacterValue, 256> character_values() {
  std::array<CharacterValue, 256> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i].byte = static_cast<std::uint8_t>(i);
  return values;
}
// Built at compile time with static storage, so a character token's value does not depend on the
// lifetime of any store.
constexpr std::array<CharacterValue, 256> kCharacters = character_values();

}  // namespace

const CharacterValue* TokenStore::character(std::uint8_t byte) { return &kCharacters[byte]; }

// The value is moved into the deque for its alternative and the token keeps a raw pointer to it.
// Appending to a deque leaves existing elements where they are, which is what keeps the pointers
// of earlier tokens valid; a vector would move them when it grows.
Token TokenStore::make(Kind kind, Value&& value, Range range, std::optional<TokenComments> comments) {
  Token token;
  token.kind = kind;
  token.set_range(range);
  token.value_index = static_cast<std::uint8_t>(value.index());
  struct Store {
    TokenStore& store;
    // Stores the Symbol itself, not the IdentifierValue around it, because Token::symbol() casts
    // the payload straight to a Symbol.
    const void* operator()(IdentifierValue& v) const { return &store.symbols_.emplace_back(std::move(v.symbol)); }
    const void* operator()(StringValue& v) const { return &store.strings_.emplace_back(std::move(v)); }
    const void* operator()(BitStringValue& v) const { return &store.bit_strings_.emplace_back(std::move(v)); }
    const void* operator()(AbstractLiteralValue& v) const { return &store.literals_.emplace_back(std::move(v)); }
    // A character needs no room of its own: one shared value per byte.
    const void* operator()(CharacterValue& v) const { return &kCharacters[v.byte]; }
    const void* operator()(TextValue& v) const { return &store.texts_.emplace_back(std::move(v)); }
    const void* operator()(NoValue&) const { return nullptr; }
  };
  token.payload = std::visit(Store{*this}, value);
  // Must follow the payload assignment: attach wraps whatever payload the token has at that
  // moment.
  if (comments) attach(token, std::move(*comments));
  return token;
}

void TokenStore::attach(Token& token, TokenComments&& comments) {
  // A token that already has a record keeps it and only the contents are replaced, so copies of
  // the token that share the record see the new comments as well.
  if (TokenComments* existing = comments_mut(token)) {
    *existing = std::move(comments);
    return;
  }
  // The old payload is saved in the new record before the token is pointed at that record. The
  // flag on the next line must change along with it, as value_payload() uses it to decide what the
  // pointer refers to.
  token.payload = &extras_.emplace_back(TokenExtra{token.payload, std::move(comments)});
  token.has_extra = true;
}

// The reference points into the store's deque, so attaching comments to other tokens does not
// invalidate it; dropping this token's comments may.
TokenComments& TokenStore::ensure_comments(Token& token) {
  if (!token.has_extra) attach(token, TokenComments{});
  return *comments_mut(token);
}

// The token must come from this store, and no copy of it should go on using the comments, since
// their record may be destroyed here.
void TokenStore::drop_comments(Token& token) {
  TokenComments* comments = comments_mut(token);
  if (comments == nullptr) return;
  // Fetched before the payload is overwritten, as the record is the only place that still knows
  // the token's value pointer.
  const auto* extra = static_cast<const TokenExtra*>(token.payload);
  token.payload = extra->value;
  token.has_extra = false;
  if (extra == &extras_.back()) {
    // Removing the last element of a deque leaves pointers to the others valid. A record in the
    // middle cannot be erased without disturbing its neighbours, so that case only empties it.
    extras_.pop_back();
  } else {
    *comments = TokenComments{};  // not the last attached: its room stays, empty
  }
}

void Token::set_range(Range range) {
  check(range.end.line >= range.start.line && range.end.line - range.start.line <= 0xff, "token spans too many lines");
  line = range.start.line;
  extra_lines = static_cast<std::uint8_t>(range.end.line - range.start.line);
  start_character = range.start.character;
  end_character = range.end.character;
}

Diagnostic kinds_error(SrcPos pos, std::span<const Kind> kinds) {
  return Diagnostic(std::move(pos), "Expected " + kinds_str(kinds), ErrorCode::SyntaxError);
}

Diagnostic diagnostic_at(const Source& source, const Token& token, std::string message, ErrorCode code) {
  return Diagnostic(token.pos(source), std::move(message), code);
}

Diagnostic Token::kinds_error(const Source& source, std::span<const Kind> kinds) const {
  // The namespace is spelled out because the member functions of the same name hide the free
  // function here.
  return zevrik::kinds_error(pos(source), kinds);
}

Result<Ident, Diagnostic> Token::to_identifier_value(const Source& source, TokenId id) const {
  if (kind == Kind::Identifier) {
    // An Identifier token without a symbol falls through to the same error as a token of another
    // kind. The id is passed on unchecked, so the caller must give the one that belongs to this
    // token.
    if (const Symbol* s = symbol()) return Ident{*s, id};
  }
  return make_err(kinds_error(source, {Kind::Identifier}));
}

Result<WithToken<Operator>, Diagnostic> Token::to_operator_symbol(const Source& source, TokenId id) const {
  const auto* text = get_if<StringValue>();
  // A token that is no string literal gets the "Expected" error; a string whose text names no
  // operator gets "Invalid operator symbol" below.
  if (kind != Kind::StringLiteral || !text) return make_err(kinds_error(source, {Kind::StringLiteral}));
  if (auto op = operator_from_latin1(text->text)) return WithToken<Operator>{*op, id};
  return make_err(Diagnostic(pos(source), "Invalid operator symbol", ErrorCode::SyntaxError));
}

std::string Token::debug(const Source& source, const TokenComments* comments) const {
  return render(token_node(*this, source, comments), false);
}
std::string Token::debug_pretty(const Source& source, const TokenComments* comments) const {
  return render(token_node(*this, source, comments), true);
}
std::string debug_value(const Value& value, bool pretty) { return render(value_node(value), pretty); }
std::string debug_comments(const TokenComments* comments, bool pretty) { return render(comments_node(comments), pretty); }
std::string debug_src_pos(const SrcPos& pos, bool pretty) { return render(src_pos_node(pos), pretty); }

std::string debug_real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Taken from the sign bit and not from a comparison with zero, so that negative zero prints as
  // "-0.0".
  std::string sign = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  // Zero is below 1e-4 and would otherwise come out in exponent form as "0e0".
  if (magnitude == 0.0) return sign + "0.0";

  // Shortest round-trip digits and decimal exponent, from the scientific form "d.ddde±xx".
  std::array<char, 64> buf{};
  // Without a precision, to_chars writes the fewest digits that read back as the same double. For
  // any finite double that is far less than 64 characters, so the error code is not consulted.
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific);
  const std::string_view sci(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
  const std::size_t e = sci.find('e');
  std::string digits;
  // Drops the point: 1.25e+02 leaves the digits "125", with the exponent 2 read separately below.
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // The copy into a string supplies the terminating null that atoi needs and a string_view lacks.
  // atoi accepts the plus sign and leading zeros, so "+02" gives 2.
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

  // The digits "15" with exponent 16 give "1.5e16", and a single digit gets no point, as in
  // "1e16". Printing the exponent as an int drops the padding: "1e-05" becomes "1e-5".
  if (magnitude >= 1e16 || magnitude < 1e-4) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exponent);
  }
  std::string out = sign;
  if (exponent < 0) {
    out += "0.";
    // The exponent is between -4 and -1 here, so the count cannot be negative. For 0.00125 the
    // digits are "125" and the exponent -3, which gives two zeros after the point.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  // The number of digits before the point, from 1 to 16 here. 1200 has the digits "12" and
  // exponent 3, so it needs 4 and is padded with two zeros to "1200.0".
  const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    out += digits;
    out.append(integer_digits - digits.size(), '0');
    return out + ".0";
  }
  // Digits remain for the fraction: "12325" with three integer digits splits into "123.25".
  return out + digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
}

}  // namespace zevrik
