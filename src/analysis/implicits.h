/// @file implicits.h
/// @brief The implicit operations that come with a type: the one builder of implicit
/// subprograms, its fixed helpers, and the set each kind of type declaration gets.
///
/// Every function here creates entities in the context's arena and returns them in order;
/// none records them as implicits of the type or adds them to a scope: the caller does both,
/// in the returned order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/analyze_context.h"
#include "ast/designator.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// The binary logical operators, in the order their implicit declarations are made.
inline constexpr std::array kLogicalOperators = {Operator::And, Operator::Or,  Operator::Nand,
                                                 Operator::Nor, Operator::Xor, Operator::Xnor};
/// The shift and rotate operators, in the same way.
inline constexpr std::array kShiftOperators = {Operator::SLL, Operator::SRL, Operator::SLA,
                                               Operator::SRA, Operator::ROL, Operator::ROR};

/// One formal of an implicit subprogram: its designator (anonymous 0 and 1 for operators)
/// and its kind (an interface object or an interface file).
struct ImplicitFormal {
  Designator designator;
  AnyEntKind kind;
};

/// An interface constant parameter of mode in, with or without a default value.
AnyEntKind in_parameter(TypeEnt type, bool has_default = false);
/// An interface parameter of the given class and mode, without a default value.
AnyEntKind parameter(TypeEnt type, ObjectClass object_class, Mode mode);

/// A subprogram declaration implicit of `implicit_of`: placed at that type, its formals
/// (parented by the new subprogram) in order, `result` none for a procedure.
OverloadedEnt implicit_subprogram(AnalyzeContext& ctx, const TypeEnt& implicit_of, Designator designator,
                                  std::vector<ImplicitFormal> formals, std::optional<TypeEnt> result);

/// name(L : T; R : T) return T (MINIMUM, MAXIMUM).
OverloadedEnt binary_function(AnalyzeContext& ctx, std::string_view name, TypeEnt type);
/// name(VALUE : T) return STRING.
OverloadedEnt to_string_function(AnalyzeContext& ctx, std::string_view name, TypeEnt type);
/// "=", "/=", "<", "<=", ">", ">=", each (T; T) return BOOLEAN, in this order.
std::vector<const AnyEnt*> comparison_operators(AnalyzeContext& ctx, TypeEnt type);

/// The set of an integer (`integer` true, with "mod" and "rem") or real type declaration.
std::vector<const AnyEnt*> scalar_type_implicits(AnalyzeContext& ctx, bool integer, TypeEnt type);
/// The set of universal_integer (`integer` true) or universal_real, whose mixed operations
/// take universal_integer beside the type itself.
std::vector<const AnyEnt*> universal_type_implicits(AnalyzeContext& ctx, bool integer, const AnyEnt& universal);

/// Whether the type itself (not its base type) is BIT or ieee.std_logic_1164's std_ulogic;
/// inside std_logic_1164 std_ulogic is known by its name, its id being recorded only after.
bool is_bit_or_std_ulogic(const AnalyzeContext& ctx, TypeEnt type);

/// Enumeration type `type`: TO_STRING, MINIMUM, MAXIMUM, the comparisons, and the matching
/// operators when it is bit-like.
std::vector<const AnyEnt*> enum_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// Integer type `type`: the scalar set with "mod" and "rem".
std::vector<const AnyEnt*> integer_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// Real type `type`: the scalar set without "mod" and "rem".
std::vector<const AnyEnt*> real_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// Physical type `type`: its arithmetic with INTEGER and REAL, and the comparisons (no TO_STRING).
std::vector<const AnyEnt*> physical_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// Array type `type` with `elem_type` the element subtype's type mark as written and
/// `index_count` its number of dimensions.
std::vector<const AnyEnt*> array_type_implicits(AnalyzeContext& ctx, TypeEnt type, TypeEnt elem_type,
                                                std::size_t index_count);
/// Record type `type`: "=" and "/=".
std::vector<const AnyEnt*> record_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// Access type `type`: DEALLOCATE, "=" and "/=".
std::vector<const AnyEnt*> access_type_implicits(AnalyzeContext& ctx, TypeEnt type);
/// File type `type` of elements of type mark `elem_type`: FILE_OPEN (twice), FILE_CLOSE,
/// READ, WRITE, FLUSH (from VHDL-2008 on), ENDFILE; under VHDL-2019 also the FILE_OPEN
/// function and the positioning and state operations (FILE_REWIND ... FILE_CANSEEK).
std::vector<const AnyEnt*> file_type_implicits(AnalyzeContext& ctx, TypeEnt type, TypeEnt elem_type);

}  // namespace zevrik
