/// @file expression.cpp
/// @brief Iterative destruction of name and expression trees, and the small name queries.
#include "ast/expression.h"

#include "data/internal_error.h"

namespace zevrik {

namespace {

// Collects the names and expressions that hang below a dying node, so that they die one by
// one from a flat work list instead of recursively. A subtree is moved out of its slot into
// the list; what stays behind has no children and dies trivially.
class NodeGraveyard {
 public:
  // Moving the node out leaves a husk of the same kind whose boxes are null and whose list is
  // empty, so the slot's owner can later die without following the subtree down.
  void take(Expression& expr) { exprs_.push_back(std::move(expr)); }
  void take(Name& name) { names_.push_back(std::move(name)); }
  void take(WithTokenSpan<Expression>& expr) { take(expr.item); }
  void take(WithTokenSpan<Name>& name) { take(name.item); }
  // A null box means the part is absent or was already moved away, and is skipped. Otherwise only
  // the node inside is moved; the box stays allocated with its owner and is freed when that owner
  // dies.
  void take(std::unique_ptr<WithTokenSpan<Expression>>& expr) {
    if (expr) take(expr->item);
  }
  void take(std::unique_ptr<WithTokenSpan<Name>>& name) {
    if (name) take(name->item);
  }

  void take_children(Expression& expr) {
    // Overload resolution picks the take_alternative for the alternative held, so a new
    // alternative in the variant needs an overload here before this compiles.
    std::visit([this](auto& alt) { take_alternative(alt); }, expr.value);
  }

  void take_children(Name& name) {
    std::visit([this](auto& alt) { take_alternative(alt); }, name.value);
  }

  // Each node taken dies at the end of its loop turn, after its own children were taken.
  void drain() {
    // Expressions are worked off first and names only when no expression waits. A name can refill
    // exprs_, for instance a call with its actuals, so the loop ends only once both lists are
    // empty.
    for (;;) {
      if (!exprs_.empty()) {
        // The node must leave the vector before its children are taken, since taking them pushes
        // onto the same vector and may reallocate it. For ((a + b) + c) + d the root gives [(a +
        // b) + c, d]; d is popped and its name goes to names_, then (a + b) + c is popped and
        // gives [a + b, c]. So exprs_ holds at most two entries however long such a chain is.
        Expression expr = std::move(exprs_.back());
        exprs_.pop_back();
        // The node's boxes are still allocated after this call, so its destructor may enter
        // destroy_children once more. It finds only husks there, so that second visit does not
        // follow the depth of the tree.
        take_children(expr);
      } else if (!names_.empty()) {
        Name name = std::move(names_.back());
        names_.pop_back();
        take_children(name);
      } else {
        return;
      }
    }
  }

 private:
  // Expression alternatives.
  void take_alternative(BinaryExpression& binary) {
    take(binary.left);
    take(binary.right);
  }
  void take_alternative(UnaryExpression& unary) { take(unary.operand); }
  void take_alternative(Aggregate& aggregate) {
    // The elements stay in the list and only the names and expressions inside them are moved out;
    // the list's buffer goes with the dying node.
    for (auto& element : aggregate) take_parts(element.item);
  }
  void take_alternative(std::unique_ptr<QualifiedExpression>& qualified) {
    if (qualified) take_parts(*qualified);
  }
  void take_alternative(Name& name) { take(name); }
  // A literal holds no name or expression, so nothing is queued; its string or box is freed by the
  // node's own destructor.
  void take_alternative(Literal&) {}
  void take_alternative(std::unique_ptr<WithTokenSpan<Allocator>>& allocator) {
    if (!allocator) return;
    if (auto* qualified = std::get_if<QualifiedExpression>(&allocator->item.value)) {
      take_parts(*qualified);
    } else {
      take_parts(std::get<SubtypeIndication>(allocator->item.value));
    }
  }
  void take_alternative(ParenthesizedExpression& paren) { take(paren.expr); }

  // Name alternatives.
  void take_alternative(WithRef<Designator>&) {}
  void take_alternative(std::unique_ptr<SelectedName>& selected) {
    // Prefix and suffix share one box, but only the prefix can have a subtree: the suffix is a
    // designator with its reference and token, which owns nothing.
    if (selected) take(selected->prefix);
  }
  void take_alternative(SelectedAllName& selected) { take(selected.prefix); }
  void take_alternative(SliceName& slice) {
    take(slice.prefix);
    if (slice.range) take_parts(*slice.range);
  }
  void take_alternative(std::unique_ptr<AttributeName>& attribute) {
    if (attribute) take_parts(*attribute);
  }
  void take_alternative(std::unique_ptr<CallOrIndexed>& call) {
    if (!call) return;
    take(call->name);
    for (auto& element : call->parameters.items) {
      // A positional actual has no formal. An open actual yields a null expression, while an
      // inertial one yields the expression in its box, so both written forms of an expression are
      // taken.
      if (element.formal) take(*element.formal);
      if (Expression* actual = element.actual.item.as_expression()) take(*actual);
    }
  }
  void take_alternative(std::unique_ptr<ExternalName>& external) {
    if (!external) return;
    // The three path forms differ in type but each has a member called name, which lets one
    // generic lambda serve them all.
    std::visit([this](auto& path) { take(path.name); }, external->path.item.value);
    take_parts(external->subtype);
  }

  // Records inside names and expressions that hold names and expressions.
  void take_parts(ElementAssociation& element) {
    // The take_parts functions walk a record in place and queue just the names and expressions
    // found in it; the records themselves never go on the lists.
    if (auto* named = std::get_if<ElementAssociation::Named>(&element.value)) {
      for (auto& choice : named->choices) take_parts(choice.item);
      take(named->expr);
    } else {
      take(std::get<WithTokenSpan<Expression>>(element.value));
    }
  }
  void take_parts(Choice& choice) {
    // The third kind of choice, others, matches neither test and holds nothing to take.
    if (auto* expr = std::get_if<Expression>(&choice.value)) {
      take(*expr);
    } else if (auto* range = std::get_if<DiscreteRange>(&choice.value)) {
      take_parts(*range);
    }
  }
  void take_parts(QualifiedExpression& qualified) {
    take(qualified.type_mark);
    take(qualified.expr);
  }
  void take_parts(AttributeName& attribute) {
    take(attribute.name);
    if (attribute.signature) take_parts(attribute.signature->item);
    take(attribute.expr);
  }
  void take_parts(TypeMarkSignature& signature) {
    if (auto* function = std::get_if<TypeMarkSignature::Function>(&signature.value)) {
      for (auto& mark : function->type_marks) take(mark);
      take(function->return_mark);
    } else {
      for (auto& mark : std::get<TypeMarkSignature::Procedure>(signature.value).type_marks) take(mark);
    }
  }
  void take_parts(DiscreteRange& range) {
    if (auto* discrete = std::get_if<DiscreteSubtype>(&range.value)) {
      take(discrete->type_mark);
      if (discrete->range) take_parts(*discrete->range);
    } else {
      take_parts(std::get<RangeExpression>(range.value));
    }
  }
  void take_parts(RangeExpression& range) {
    if (auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
      take(constraint->left_expr);
      take(constraint->right_expr);
    } else if (auto& attribute = std::get<std::unique_ptr<AttributeName>>(range.value)) {
      // A range attribute such as a'range carries a prefix name and perhaps an argument, so it is
      // walked like an attribute name; a null box was ruled out by the condition above.
      take_parts(*attribute);
    }
  }
  void take_parts(SubtypeIndication& subtype) {
    take_parts(subtype.resolution);
    take(subtype.type_mark);
    if (subtype.constraint) take_parts(subtype.constraint->item);
  }
  void take_parts(ResolutionIndication& resolution) {
    // The forms with parts are boxed in the variant. Unresolved matches none of the three tests
    // and is left alone.
    if (auto* function = get_node_if<ResolutionIndication::FunctionName>(&resolution.value)) {
      take(function->name);
    } else if (auto* element = get_node_if<ResolutionIndication::ArrayElement>(&resolution.value)) {
      if (element->nested) take_parts(*element->nested);
      // The name is taken in the nested form too: it is unused there, but it is still a Name
      // member of the element.
      take(element->name);
    } else if (auto* record = get_node_if<ResolutionIndication::Record>(&resolution.value)) {
      for (auto& e : record->elements)
        if (e.resolution) take_parts(*e.resolution);
    }
  }
  void take_parts(SubtypeConstraint& constraint) {
    if (auto* range = std::get_if<RangeExpression>(&constraint.value)) {
      take_parts(*range);
    } else if (auto* array = std::get_if<SubtypeConstraint::Array>(&constraint.value)) {
      for (auto& r : array->ranges) take_parts(r.item);
      if (array->element_constraint) take_parts(array->element_constraint->item);
    } else {
      for (auto& e : std::get<SubtypeConstraint::Record>(constraint.value).elements)
        if (e.constraint) take_parts(e.constraint->item);
    }
  }

  // One list for each node type, because names and expressions contain each other and a single
  // vector cannot hold both by value.
  std::vector<Expression> exprs_;
  std::vector<Name> names_;
};

// The levels of names and expressions that a thread is destroying by plain recursion. The
// work list above moves every node once more and allocates its lists, which costs more
// than the teardown itself for the shallow trees that make up nearly all of a design; so
// the first levels recurse, and only a deeper tree goes to the list, with a bounded stack.
constexpr std::size_t kRecursiveLevels = 32;
// One count serves names and expressions together, so a tree that alternates between them, such as
// calls within calls, cannot get a separate allowance for each. Being per thread, it needs no
// locking.
thread_local std::size_t recursive_levels = 0;

// Holds one level of the count for as long as it lives, which makes the increment and decrement
// pair up on every way out of a scope.
class RecursionBudget {
 public:
  // The answer is stored because the count changes while the object lives, and the destructor must
  // give back exactly what was taken. With 31 levels in use the next budget is granted and the
  // count becomes 32; the one after that is refused and leaves it at 32.
  RecursionBudget() : available_(recursive_levels < kRecursiveLevels) {
    if (available_) ++recursive_levels;
  }
  // A copy would give back the same level a second time and make the count wrap below zero.
  RecursionBudget(const RecursionBudget&) = delete;
  RecursionBudget& operator=(const RecursionBudget&) = delete;
  ~RecursionBudget() {
    if (available_) --recursive_levels;
  }
  bool available() const { return available_; }

 private:
  bool available_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Name

void Name::destroy_children() {
  // The budget is declared in the if statement so that it lives until release_children has
  // returned. The children's destructors run inside that call and must see this level as taken; a
  // budget that ended earlier would never limit the depth.
  if (RecursionBudget budget; budget.available()) return release_children();
  NodeGraveyard graveyard;
  // Reached when the levels are used up. Only the children are moved to the list, as this node is
  // itself in the middle of its destructor.
  graveyard.take_children(*this);
  graveyard.drain();
  // What the graveyard left behind are empty boxes.
  release_children();
}

// The value sits in a union, so no variant destructor runs after this: whatever a case here leaves
// unfreed is leaked. The case numbers are positions in Name::Variant and must change with its
// order, here as well as in has_children and suffix_reference.
void Name::release_children() {
  // The children die here, each through its own destructor; the node stays of its kind,
  // childless, so that its own end is cheap.
  switch (value.index()) {
    case 1: std::get_if<std::unique_ptr<SelectedName>>(&value)->reset(); return;
    case 2: std::get_if<SelectedAllName>(&value)->prefix.reset(); return;
    case 3: {
      SliceName& slice = *std::get_if<SliceName>(&value);
      slice.prefix.reset();
      slice.range.reset();
      return;
    }
    case 4: std::get_if<std::unique_ptr<AttributeName>>(&value)->reset(); return;
    case 5: std::get_if<std::unique_ptr<CallOrIndexed>>(&value)->reset(); return;
    case 6: std::get_if<std::unique_ptr<ExternalName>>(&value)->reset(); return;
    // Index 0, a simple name, owns nothing.
    default: return;
  }
}

Name Name::selected(WithTokenSpan<Name> prefix, WithToken<Designator> suffix) {
  // The suffix keeps its token but starts with an empty reference, so suffix_reference gives no
  // entity for the name until one is set.
  return Name(std::make_unique<SelectedName>(SelectedName{
      std::move(prefix), WithToken<WithRef<Designator>>{{std::move(suffix.item), Reference()}, suffix.token}}));
}

Name Name::selected_all(WithTokenSpan<Name> prefix) {
  return Name(SelectedAllName{std::make_unique<WithTokenSpan<Name>>(std::move(prefix))});
}

Name Name::slice(WithTokenSpan<Name> prefix, DiscreteRange range) {
  return Name(SliceName{std::make_unique<WithTokenSpan<Name>>(std::move(prefix)),
                        std::make_unique<DiscreteRange>(std::move(range))});
}

std::optional<EntityId> Name::suffix_reference() const {
  // Slices and calls end in their prefix's designator; walk down without recursion.
  const Name* name = this;
  // For p.f(1)(3 downto 0) the walk goes from the slice to its prefix, the call, then to the
  // called name p.f, and returns the reference of the suffix f. Each turn moves to a node strictly
  // inside the last one, so the loop ends.
  for (;;) {
    switch (name->value.index()) {
      case 0: return std::get<WithRef<Designator>>(name->value).reference.get();
      case 1: return std::get<std::unique_ptr<SelectedName>>(name->value)->suffix.item.reference.get();
      case 3: {
        const auto& prefix = std::get<SliceName>(name->value).prefix;
        if (!prefix) return std::nullopt;
        name = &prefix->item;
        break;
      }
      case 5: {
        const auto& call = std::get<std::unique_ptr<CallOrIndexed>>(name->value);
        if (!call) return std::nullopt;
        name = &call->name.item;
        break;
      }
      // Names ending in .all, attribute names and external names have no designator at their end
      // to report.
      default: return std::nullopt;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Expression

void Expression::destroy_children() {
  // A name counts its own levels.
  if (Name* name = std::get_if<Name>(&value)) return name->destroy_children();
  // As for names, the level is held until the children are gone; past the limit the same work list
  // takes over.
  if (RecursionBudget budget; budget.available()) return release_children();
  NodeGraveyard graveyard;
  graveyard.take_children(*this);
  graveyard.drain();
  release_children();
}

// As with Name, nothing is destroyed after this, so each case must free all that has_children
// reports for its kind. The indices follow the order of Expression::Variant.
void Expression::release_children() {
  switch (value.index()) {
    case 0: {
      BinaryExpression& binary = *std::get_if<BinaryExpression>(&value);
      binary.left.reset();
      binary.right.reset();
      return;
    }
    case 1: std::get_if<UnaryExpression>(&value)->operand.reset(); return;
    case 2: {
      // Moved out, so that the list's buffer goes too.
      const Aggregate dying = std::move(*std::get_if<Aggregate>(&value));
      return;
    }
    case 3: std::get_if<std::unique_ptr<QualifiedExpression>>(&value)->reset(); return;
    case 4: std::get_if<Name>(&value)->release_children(); return;
    // Assigning null frees the string or the boxed literal, while the expression itself remains a
    // literal.
    case 5: std::get_if<Literal>(&value)->value = Literal::Null{}; return;
    case 6: std::get_if<std::unique_ptr<WithTokenSpan<Allocator>>>(&value)->reset(); return;
    case 7: std::get_if<ParenthesizedExpression>(&value)->expr.reset(); return;
    default: return;
  }
}

Expression Expression::binary(WithToken<Operator> op, WithTokenSpan<Expression> left,
                              WithTokenSpan<Expression> right) {
  // The operator keeps its token, and its reference starts empty. Both operands are moved into
  // boxes of their own, so the new node owns them.
  return Expression(BinaryExpression{OperatorRef{{op.item, Reference()}, op.token},
                                     std::make_unique<WithTokenSpan<Expression>>(std::move(left)),
                                     std::make_unique<WithTokenSpan<Expression>>(std::move(right))});
}

Expression Expression::unary(WithToken<Operator> op, WithTokenSpan<Expression> operand) {
  return Expression(UnaryExpression{OperatorRef{{op.item, Reference()}, op.token},
                                    std::make_unique<WithTokenSpan<Expression>>(std::move(operand))});
}

Expression Expression::parenthesized(WithTokenSpan<Expression> inner) {
  return Expression(ParenthesizedExpression{std::make_unique<WithTokenSpan<Expression>>(std::move(inner))});
}

// ---------------------------------------------------------------------------------------
// Other nodes

RangeConstraint RangeConstraint::create(Direction direction, WithTokenSpan<Expression> left,
                                        WithTokenSpan<Expression> right) {
  return RangeConstraint{direction, std::make_unique<WithTokenSpan<Expression>>(std::move(left)),
                         std::make_unique<WithTokenSpan<Expression>>(std::move(right))};
}

const std::vector<WithTokenSpan<Name>>& TypeMarkSignature::type_marks() const {
  // The result refers into this signature, so it must not be used after the signature is moved,
  // changed or destroyed.
  if (const auto* function = std::get_if<Function>(&value)) return function->type_marks;
  return std::get<Procedure>(value).type_marks;
}

const WithTokenSpan<Name>& ExternalPath::name() const {
  // The return type is spelled out because a lambda would otherwise deduce a plain value, and a
  // Name can be moved but not copied.
  return std::visit([](const auto& path) -> const WithTokenSpan<Name>& { return path.name; }, value);
}

}  // namespace zevrik
