/// @file subprogram.cpp
/// @brief Interface lists, subprogram specifications, declarations and bodies.
#include "analysis/subprogram.h"

#include <fmt/format.h>

#include "analysis/analyze.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/implicits.h"
#include "analysis/names.h"
#include "analysis/sequential.h"
#include "analysis/standard.h"
#include "analysis/subtype_indication.h"
#include "analysis/type_marks.h"

namespace zevrik {

namespace {

// Turns interface lists and subprogram specifications, declarations and bodies into entities in
// the arena. A specification is analysed in a nested scope under a placeholder entity, which gets
// its final kind under the same id once the signature is known. Interface items enter the scope
// one by one, so later items can refer to earlier ones. A body finds the declaration it completes,
// joins the enclosing scope, and only then has its declarations and statements analysed. Circular
// dependencies are passed up to the caller, whereas other failures in a list drop one declaration
// and let the rest go on.
ObjectInterface interface_of(InterfaceListKind list_kind, const std::optional<WithToken<Mode>>& written) {
  // With no mode written the mode is "in". A generic carries no mode, so for a generic list this
  // value goes unused.
  const Mode mode = written ? written->item : Mode::In;
  switch (list_kind) {
    case InterfaceListKind::Port:
      return ObjectInterface::port(mode);
    case InterfaceListKind::Generic:
      return ObjectInterface::generic();
    case InterfaceListKind::Parameter:
      break;
  }
  return ObjectInterface::parameter(mode);
}

// The object kind of one identifier of a simple-mode declaration. Each identifier analyses
// the subtype and the default again, so a wrong default is reported once per identifier.
ExprResult<Object> simple_object(AnalyzeContext& ctx, Scope& scope, InterfaceListKind list_kind,
                                 SimpleModeIndication& simple, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, simple.subtype_indication, diagnostics);
  if (simple.expression) {
    WithTokenSpan<Expression>& value = *simple.expression;
    // The default is looked at even when the subtype failed. There is then no target type to check
    // it against, so it is analysed by itself, which still finds errors inside the expression. The
    // subtype's own error is returned after that.
    if (subtype.ok()) {
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, subtype.value(), value.span, value.item, diagnostics));
    } else {
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, value.span, value.item, diagnostics));
    }
  }
  if (!subtype.ok()) return make_err(std::move(subtype).error());
  return Object{interface_of(list_kind, simple.mode), subtype.value(), simple.expression != nullptr, simple.class_,
                simple.bus};
}

// The object kind of a port in view mode.
ExprResult<Object> view_object(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, const SrcPos& pos,
                               TokenSpan span, ModeViewIndication& indication, std::optional<EntityId>& anonymous_array,
                               DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> name =
      resolve_name(ctx, scope, indication.name.span, indication.name.item, std::nullopt, false, diagnostics);
  if (!name.ok()) return make_err(std::move(name).error());
  ExprResult<const AnyEnt*> found = expect_view(ctx, name.value(), ctx.pos(indication.name.span), diagnostics);
  if (!found.ok()) return make_err(std::move(found).error());
  const ViewEnt view = ViewEnt::create(*found.value());
  const TypeEnt view_type = view.unaliased();
  const bool is_array = indication.kind == ModeViewIndicationKind::Array;
  std::optional<TypeEnt> subtype;
  if (!indication.subtype_indication) {
    if (is_array) {
      // An array view without a subtype is an array of the view's record, of any length.
      Type array{Type::Array{{universal_integer_type(ctx)}, view_type}};
      // The object that will own this array does not exist yet, so the array starts with no
      // relation. Its id goes out through `anonymous_array`, and interface_objects fills in the
      // relation after allocating the object.
      const AnyEnt& anonymous = ctx.arena.alloc(scope.anonymous_designator(), &parent, Relation::none(),
                                                AnyEntKind(std::move(array)), pos, span, ctx.source);
      anonymous_array = anonymous.id;
      subtype = TypeEnt::create(anonymous);
    } else {
      subtype = view_type;
    }
  } else {
    ExprResult<TypeEnt> written = analyze_subtype_indication(ctx, scope, *indication.subtype_indication, diagnostics);
    if (!written.ok()) return make_err(std::move(written).error());
    const SrcPos at = ctx.pos(indication.subtype_indication->type_mark.span);
    // The mismatch is placed at the written type mark. After the push the result is reported(), so
    // callers see a failure that already has its diagnostic.
    const auto mismatch = [&](std::string message) -> ExprResult<Object> {
      diagnostics.push(Diagnostic(at, std::move(message), ErrorCode::TypeMismatch));
      return reported();
    };
    if (!is_array) {
      // The written subtype itself must equal the view's type; neither side is reduced to its base
      // type first.
      if (!(written.value() == view_type))
        return mismatch("Specified subtype must match the subtype declared for the view");
    } else {
      const auto* array = written.value().kind().as<Type::Array>();
      if (array == nullptr) return mismatch("Subtype must be an array");
      // For an array view it is the element type that must be the view's type: with a view of
      // record R, an array of R passes, while an array of S is reported with both types named.
      if (!(array->elem_type == view_type)) {
        return mismatch(fmt::format("Array element {} must match {} declared for the view", array->elem_type.describe(),
                                    view_type.describe()));
      }
    }
    subtype = written.value();
  }
  // A port in view mode is a signal and has no default expression. The view itself takes the place
  // of the mode.
  return Object{ObjectInterface::port(InterfaceMode(view)), *subtype, false, ObjectClass::Signal};
}

ExprResult<std::vector<const AnyEnt*>> interface_objects(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                                         InterfaceObjectDeclaration& object,
                                                         InterfaceListKind list_kind, DiagnosticHandler& diagnostics) {
  std::vector<const AnyEnt*> declared;
  // Each identifier gets an entity of its own: "a, b : in BIT" gives two, with separate positions
  // but the span of the whole declaration in common.
  for (WithDecl<Ident>& ident : object.idents) {
    const SrcPos pos = ctx.pos(ident.tree.token);
    std::optional<EntityId> anonymous_array;
    // Only a starting value; both branches below replace it.
    ExprResult<Object> kind = reported();
    if (auto* simple = std::get_if<SimpleModeIndication>(&object.mode.value)) {
      kind = simple_object(ctx, scope, list_kind, *simple, diagnostics);
    } else {
      kind = view_object(ctx, scope, parent, pos, object.span, *get_node_if<ModeViewIndication>(&object.mode.value),
                         anonymous_array, diagnostics);
    }
    // A failure that ends the declaration is reported once, at the first identifier.
    if (!kind.ok()) return make_err(std::move(kind).error());
    const AnyEnt& ent = ctx.arena.alloc(Designator(ident.tree.item), &parent, Relation::none(),
                                        AnyEntKind(std::move(kind).value()), pos, object.span, ctx.source);
    ident.decl.set(ent.id);
    if (anonymous_array) {
      const AnyEnt& array = ctx.arena.get(*anonymous_array);
      // Now that the object exists, the anonymous array is rewritten under its id as an implicit
      // of it. Designator, parent, kind and positions are passed back unchanged, and only the
      // relation is new.
      ctx.arena.update(array.id, array.designator, array.parent, Relation::implicit_of(ent), array.kind, array.decl_pos,
                       array.src_span, ctx.source);
    }
    declared.push_back(&ent);
  }
  return declared;
}

// type T: the type and its implicit "=" and "/=", which go straight into the scope.
const AnyEnt& interface_type(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                             InterfaceTypeDeclaration& declaration, DiagnosticHandler& diagnostics) {
  WithDecl<Ident>& ident = declaration.ident;
  const AnyEnt& ent = ctx.arena.alloc(Designator(ident.tree.item), &parent, Relation::none(),
                                      AnyEntKind(Type{Type::Interface{declaration.has_class}}),
                                      ctx.pos(ident.tree.token), TokenSpan::single(ident.tree.token), ctx.source);
  ident.decl.set(ent.id);
  // While the standard types are unset there is no BOOLEAN for the operators to return, so the
  // type is left without them.
  if (!ctx.root.standard_types) return ent;
  const TypeEnt type = TypeEnt::create(ent);
  const TypeEnt boolean = ctx.arena.get_type(ctx.root.standard_types->boolean);
  for (Operator op : {Operator::EQ, Operator::NE}) {
    std::vector<ImplicitFormal> formals;
    formals.push_back(ImplicitFormal{Designator::anonymous(0), in_parameter(type)});
    formals.push_back(ImplicitFormal{Designator::anonymous(1), in_parameter(type)});
    const OverloadedEnt implicit = implicit_subprogram(ctx, type, Designator(op), std::move(formals), boolean);
    ctx.arena.add_implicit(ent.id, implicit.ent());
    scope.add(implicit.ent(), diagnostics);
  }
  // Fetched again by id, because add_implicit has been called for this entity since `ent` was
  // taken.
  return ctx.arena.get(ent.id);
}

// The three forms a specification is analysed for.
enum class SpecificationForm : std::uint8_t { Declaration, Interface, Body };

// What a specification gives before its entity takes its final kind.
struct SpecificationParts {
  // The nested scope, holding the generics and formals. A body goes on to use it for its
  // declarations and statements, so it has to outlive the specification.
  Scope scope;
  // Still the placeholder with an empty signature until complete_subprogram updates it.
  const AnyEnt* ent;
  Signature signature;
  // Empty when no generic list was written; its presence is what selects the uninstantiated kinds.
  std::optional<Region> generics;
};

// The generics of a subprogram with a generic list, each in the region and in the scope.
Result<Region, CircularDependencyError> analyze_subprogram_header(AnalyzeContext& ctx, Scope& scope,
                                                                  const AnyEnt& parent, SubprogramHeader& header,
                                                                  DiagnosticHandler& diagnostics) {
  Region region;
  for (InterfaceDeclaration& declaration : header.generic_list.items) {
    ExprResult<std::vector<const AnyEnt*>> declared =
        analyze_interface_declaration(ctx, scope, parent, declaration, InterfaceListKind::Generic, diagnostics);
    if (!declared.ok()) {
      // Only a circular dependency ends the list. A generic that failed otherwise is skipped, and
      // the ones after it are still analysed.
      if (declared.error().is_fatal()) return make_err(declared.error().circular());
      continue;
    }
    for (const AnyEnt* ent : declared.value()) {
      // The region becomes part of the subprogram's kind and is what matching a body to its
      // declaration compares; the scope entry lets later generics, the parameters and the return
      // type use the name.
      region.add(*ent, diagnostics);
      scope.add(*ent, diagnostics);
    }
  }
  if (header.map_aspect) {
    for (AssociationElement& element : header.map_aspect->list.items) {
      if (Expression* actual = element.actual.item.as_expression()) {
        ZEVRIK_TRY_FATAL(expression_type(ctx, scope, element.actual.span, *actual, diagnostics));
      }
    }
  }
  return region;
}

ExprResult<SpecificationParts> analyze_specification_parts(AnalyzeContext& ctx, Scope nested, const AnyEnt& parent,
                                                           SubprogramSpecification& specification, TokenSpan span,
                                                           SpecificationForm form, DiagnosticHandler& diagnostics) {
  auto& designator = specification.designator();
  // Generics and formals need the subprogram as their parent before its signature is known. The
  // entity is therefore allocated now with an empty signature, in the kind that fits the form.
  const Signature empty{FormalRegion(InterfaceListKind::Parameter), std::nullopt};
  Overloaded placeholder{Overloaded::SubprogramDecl{empty}};
  if (form == SpecificationForm::Interface) placeholder = Overloaded{Overloaded::InterfaceSubprogram{empty}};
  if (form == SpecificationForm::Body) placeholder = Overloaded{Overloaded::Subprogram{empty}};
  const AnyEnt& ent =
      ctx.arena.alloc(designator.tree.item.to_designator(), &parent, Relation::none(),
                      AnyEntKind(std::move(placeholder)), ctx.pos(designator.tree.token), span, ctx.source);
  std::optional<Region> generics;
  // Function and procedure specifications both have this field. The lambda spells out a reference
  // as its return type, since otherwise the visit would yield a copy and the analysis would not
  // reach the tree.
  auto& header =
      std::visit([](auto& spec) -> std::optional<SubprogramHeader>& { return spec.header; }, specification.value);
  if (header) {
    // The generics come before the parameters, because a formal may be of a generic type, as in
    // generic (type T) parameter (x : T).
    Result<Region, CircularDependencyError> region = analyze_subprogram_header(ctx, nested, ent, *header, diagnostics);
    if (!region.ok()) return make_err(std::move(region).error());
    generics = std::move(region).value();
  }
  auto& parameters =
      std::visit([](auto& spec) -> std::optional<InterfaceList>& { return spec.parameter_list; }, specification.value);
  FormalRegion formals(InterfaceListKind::Parameter);
  if (parameters) {
    Result<FormalRegion, CircularDependencyError> list =
        analyze_interface_list(ctx, nested, ent, *parameters, diagnostics);
    if (!list.ok()) return make_err(std::move(list).error());
    formals = std::move(list).value();
  }
  std::optional<ExprResult<TypeEnt>> return_type;
  if (auto* function = std::get_if<FunctionSpecification>(&specification.value)) {
    // Resolved in the nested scope, so the return type may be a generic type too. Its result is
    // kept aside until the formals have been checked.
    return_type = resolve_type_mark(ctx, nested, function->return_type.span, function->return_type.item, diagnostics);
  }
  const std::vector<InterfaceEnt> invalid = collect_filtered_formals(formals.elements());
  if (!invalid.empty()) {
    report_invalid_formals(invalid, diagnostics);
    // Invalid formals decide the outcome, and an ordinary failure of the return type gives way to
    // them. A fatal one must still go up, or the circular dependency would be lost here.
    if (return_type && !return_type->ok() && return_type->error().is_fatal()) return make_err(return_type->error());
    return reported();
  }
  if (return_type && !return_type->ok()) return make_err(std::move(*return_type).error());
  std::optional<TypeEnt> returns;
  if (return_type) returns = return_type->value();
  // The scope and the generics are moved out with the parts, so the caller takes over both and
  // `nested` must not be used after this.
  return SpecificationParts{std::move(nested), &ent, Signature{std::move(formals), returns}, std::move(generics)};
}

// Gives the subprogram its final kind under its id and writes the id into the designator.
const AnyEnt& complete_subprogram(AnalyzeContext& ctx, const AnyEnt& parent, SubprogramSpecification& specification,
                                  SpecificationParts& parts, Overloaded kind, Relation relation) {
  const AnyEnt& ent = *parts.ent;
  // Updating under the same id keeps the link from generics and formals, which were given this
  // entity as parent, while designator, position and span stay as the placeholder had them.
  const AnyEnt& done = ctx.arena.update(ent.id, ent.designator, &parent, relation, AnyEntKind(std::move(kind)),
                                        ent.decl_pos, ent.src_span, ctx.source);
  specification.designator().decl.set(done.id);
  return done;
}

// Whether two generic lists name their generics alike, in the same order.
bool same_generic_names(const Region& a, const Region& b) {
  // Equal sizes are settled first, which is what allows `other` to advance in the loop without a
  // test against the end.
  if (a.entities().size() != b.entities().size()) return false;
  auto other = b.entities().begin();
  for (const auto& [designator, named] : a.entities()) {
    if (!(designator == other->first)) return false;
    ++other;
  }
  return true;
}

// The generic subprogram declaration a generic body completes. Each has generic types of its
// own, so the profiles are compared with those types standing as their places.
Relation completed_generic_declaration(const OverloadedName& set, const Signature& signature,
                                       const Region& generics) {
  // The body's T and the declaration's T are two different entities, so keys made from the plain
  // signatures would never agree for function f generic (type T) parameter (x : T) return T. Both
  // sides are keyed through their own generics instead.
  const SignatureKey key = uninstantiated_key(signature, generics);
  for (const auto& [member_key, member] : set) {
    const auto* own = member->kind.as<Overloaded>();
    const auto* declaration = own != nullptr ? own->as<Overloaded::UninstSubprogramDecl>() : nullptr;
    // Names must agree as well as profiles: a body with generic type U does not complete a
    // declaration with generic type T.
    if (declaration == nullptr || !same_generic_names(declaration->generics, generics)) continue;
    if (uninstantiated_key(declaration->signature, declaration->generics) == key) {
      return Relation::declared_by(member.ent());
    }
  }
  return Relation::none();
}

// The declaration a body completes: the declaration of the same signature in the body's own
// region, of the matching generic form (`generics` is the generic list of a generic body).
Relation completed_declaration(const Scope& scope, const Designator& designator, const Signature& signature,
                               const Region* generics) {
  // Only the immediate region is searched, so a subprogram of the same profile in an enclosing
  // region is not taken for the declaration of this body.
  std::optional<NamedEntities> existing = scope.lookup_immediate(designator);
  const OverloadedName* set = existing ? existing->as_overloaded() : nullptr;
  // Null covers two cases, a designator that is not declared here and one that names something not
  // overloadable. A body without a declaration is legal, so neither is reported here.
  if (set == nullptr) return Relation::none();
  if (generics != nullptr) return completed_generic_declaration(*set, signature, *generics);
  const std::optional<OverloadedEnt> found = set->get(signature.key_types());
  if (!found) return Relation::none();
  const auto* own = found->ent().kind.as<Overloaded>();
  // The signature may also match something that is not a plain declaration, such as an alias or an
  // earlier body. Those give no relation.
  if (own == nullptr || !own->is<Overloaded::SubprogramDecl>()) return Relation::none();
  return Relation::declared_by(found->ent());
}

// The return identifier of return rv of t: inside the body, the subtype of the value the
// function returns.
void declare_return_subtype(AnalyzeContext& ctx, Scope& scope, const AnyEnt& subprogram,
                            SubprogramSpecification& specification, const std::optional<TypeEnt>& returns,
                            DiagnosticHandler& diagnostics) {
  auto* function = std::get_if<FunctionSpecification>(&specification.value);
  // Nothing to declare for a procedure, for a function without a return identifier, or when the
  // return type is not known.
  if (function == nullptr || !function->return_identifier || !returns) return;
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, *function->return_identifier, &subprogram,
                                           AnyEntKind(Type{Type::Subtype{*returns}}), function->span, ctx.source);
  scope.add(ent, diagnostics);
}

}  // namespace

ExprResult<std::vector<const AnyEnt*>> analyze_interface_declaration(AnalyzeContext& ctx, Scope& scope,
                                                                     const AnyEnt& parent,
                                                                     InterfaceDeclaration& declaration,
                                                                     InterfaceListKind list_kind,
                                                                     DiagnosticHandler& diagnostics) {
  if (auto* object = std::get_if<InterfaceObjectDeclaration>(&declaration.value)) {
    return interface_objects(ctx, scope, parent, *object, list_kind, diagnostics);
  }
  if (auto* file = get_node_if<InterfaceFileDeclaration>(&declaration.value)) {
    // Analysed once and shared by the identifiers, unlike an object declaration, so a wrong
    // subtype is reported once however many files are named.
    ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, file->subtype_indication, diagnostics);
    if (!subtype.ok()) return make_err(std::move(subtype).error());
    std::vector<const AnyEnt*> declared;
    for (WithDecl<Ident>& ident : file->idents) {
      const AnyEnt& ent = ctx.arena.alloc(Designator(ident.tree.item), &parent, Relation::none(),
                                          AnyEntKind(AnyEntKind::InterfaceFile{subtype.value()}),
                                          ctx.pos(ident.tree.token), file->span, ctx.source);
      ident.decl.set(ent.id);
      declared.push_back(&ent);
    }
    return declared;
  }
  if (auto* type = std::get_if<InterfaceTypeDeclaration>(&declaration.value)) {
    return std::vector<const AnyEnt*>{&interface_type(ctx, scope, parent, *type, diagnostics)};
  }
  if (auto* subprogram = get_node_if<InterfaceSubprogramDeclaration>(&declaration.value)) {
    // The formals go into a nested scope that is dropped with `parts`, so they do not become
    // visible among the other items of the enclosing interface list.
    ExprResult<SpecificationParts> parts =
        analyze_specification_parts(ctx, scope.nested(), parent, subprogram->specification, subprogram->span,
                                    SpecificationForm::Interface, diagnostics);
    if (!parts.ok()) return make_err(std::move(parts).error());
    using Default = Overloaded::InterfaceSubprogram::Default;
    // A formal subprogram without "is" has no default, "is <>" gives Box, and any other written
    // default counts as Name.
    Default default_ = Default::None;
    if (subprogram->default_) {
      default_ = std::holds_alternative<SubprogramDefault::Box>(subprogram->default_->value) ? Default::Box
                                                                                             : Default::Name;
    }
    // A generic list of a formal subprogram has no instance to go to: its generics are
    // analysed and then dropped.
    const AnyEnt& done = complete_subprogram(
        ctx, parent, subprogram->specification, parts.value(),
        Overloaded{Overloaded::InterfaceSubprogram{std::move(parts.value().signature), default_}}, Relation::none());
    return std::vector<const AnyEnt*>{&done};
  }
  // Objects, files, types and subprograms have returned above, so what is left is taken as an
  // interface package without a test.
  auto& package = *get_node_if<InterfacePackageDeclaration>(&declaration.value);
  ExprResult<Region> region = resolve_uninstantiated_package(ctx, scope, package.package_name, diagnostics);
  if (!region.ok()) return make_err(std::move(region).error());
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, package.ident, &parent,
                                           AnyEntKind(Design{Design::InterfacePackage{std::move(region).value()}}),
                                           package.span, ctx.source);
  return std::vector<const AnyEnt*>{&ent};
}

Result<FormalRegion, CircularDependencyError> analyze_interface_list(AnalyzeContext& ctx, Scope& scope,
                                                                     const AnyEnt& parent, InterfaceList& list,
                                                                     DiagnosticHandler& diagnostics) {
  FormalRegion region(list.interface_type);
  for (InterfaceDeclaration& declaration : list.items) {
    ExprResult<std::vector<const AnyEnt*>> declared =
        analyze_interface_declaration(ctx, scope, parent, declaration, list.interface_type, diagnostics);
    if (!declared.ok()) {
      // As with generics, an item that failed without a circular dependency is left out, and the
      // list goes on without it. The region can therefore hold fewer formals than were written.
      if (declared.error().is_fatal()) return make_err(declared.error().circular());
      continue;
    }
    for (const AnyEnt* ent : declared.value()) {
      // Added before the next item is analysed, which is how a later item can name this one.
      // Entities that are no interface elements enter the scope but not the region.
      scope.add(*ent, diagnostics);
      if (std::optional<InterfaceEnt> element = InterfaceEnt::from_any(*ent)) region.push(*element);
    }
  }
  return region;
}

ExprResult<AnalyzedSpecification> analyze_subprogram_specification(AnalyzeContext& ctx, Scope& scope,
                                                                   const AnyEnt& parent,
                                                                   SubprogramSpecification& specification,
                                                                   TokenSpan span, DiagnosticHandler& diagnostics) {
  ExprResult<SpecificationParts> parts = analyze_specification_parts(ctx, scope.nested(), parent, specification, span,
                                                                     SpecificationForm::Declaration, diagnostics);
  if (!parts.ok()) return make_err(std::move(parts).error());
  SpecificationParts& p = parts.value();
  // Building the kind moves the signature and generics out of `p`, so neither may be read
  // afterwards. The call below needs only `p.ent`, and the scope is moved last, into the result.
  Overloaded kind = p.generics
                        ? Overloaded{Overloaded::UninstSubprogramDecl{std::move(p.signature), std::move(*p.generics)}}
                        : Overloaded{Overloaded::SubprogramDecl{std::move(p.signature)}};
  const AnyEnt& done = complete_subprogram(ctx, parent, specification, p, std::move(kind), Relation::none());
  return AnalyzedSpecification{std::move(p.scope), &done};
}

void report_invalid_formals(const std::vector<InterfaceEnt>& invalid, DiagnosticHandler& diagnostics) {
  for (const InterfaceEnt& formal : invalid) {
    // A formal without a position cannot be pointed at and gets no diagnostic. The caller fails
    // all the same, because it tests the list and not what was pushed.
    if (const std::optional<SrcPos>& pos = formal->decl_pos) {
      diagnostics.push(Diagnostic(*pos, "Invalid formal", ErrorCode::InvalidFormal));
    }
  }
}

StepResult analyze_subprogram_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                          SubprogramDeclaration& declaration, DiagnosticHandler& diagnostics) {
  ExprResult<AnalyzedSpecification> specified =
      analyze_subprogram_specification(ctx, scope, parent, declaration.specification, span, diagnostics);
  if (!specified.ok()) {
    if (specified.error().is_fatal()) return make_err(specified.error().circular());
    // An ordinary failure still counts as a finished step, so the declarations that follow are
    // analysed. The subprogram is not added, and calls to it will not find it.
    return step_ok();
  }
  // It goes into the enclosing scope, and only in its final kind: overloads are filed by
  // signature, and the placeholder's was empty. The nested scope with the formals ends here, since
  // a declaration has no body to use it.
  scope.add(*specified.value().ent, diagnostics);
  return step_ok();
}

StepResult analyze_subprogram_body(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, SubprogramBody& body,
                                   DiagnosticHandler& diagnostics) {
  ExprResult<SpecificationParts> parts = analyze_specification_parts(ctx, scope.nested(), parent, body.specification,
                                                                     body.span, SpecificationForm::Body, diagnostics);
  if (!parts.ok()) {
    if (parts.error().is_fatal()) return make_err(parts.error().circular());
    return step_ok();
  }
  SpecificationParts& p = parts.value();
  // Copied now because the signature is moved into the kind below, while the return identifier is
  // declared only after that.
  const std::optional<TypeEnt> returns = p.signature.return_type;
  const bool uninstantiated = p.generics.has_value();
  // This lookup has to come before the body is added to `scope`, or it could meet the body itself
  // under the same signature. It also reads the signature and generics, so it must precede the
  // moves into `kind`.
  const Relation relation =
      completed_declaration(scope, p.ent->designator, p.signature, uninstantiated ? &*p.generics : nullptr);
  Overloaded kind = uninstantiated
                        ? Overloaded{Overloaded::UninstSubprogram{std::move(p.signature), std::move(*p.generics)}}
                        : Overloaded{Overloaded::Subprogram{std::move(p.signature)}};
  const AnyEnt& done = complete_subprogram(ctx, parent, body.specification, p, std::move(kind), relation);
  // Added before its contents are analysed. Together with the forget below, this lets a recursive
  // call inside the body find the subprogram.
  scope.add(done, diagnostics);
  // The body's scope was nested before the subprogram was declared: its copy of the answers
  // for the designator lacks this overload.
  p.scope.forget(done.designator);
  declare_return_subtype(ctx, p.scope, done, body.specification, returns, diagnostics);
  // Labels are defined ahead of both parts, so a declaration, or a statement earlier in the text,
  // can refer to a label whose statement comes later.
  define_sequential_labels(ctx, p.scope, done, body.statements, diagnostics);
  // The declarations fill the body's scope that the statements are then analysed in, so this order
  // must stay.
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, p.scope, done, body.declarations, diagnostics));
  return analyze_sequential_part(ctx, p.scope, done, body.statements, diagnostics);
}

}  // namespace zevrik
