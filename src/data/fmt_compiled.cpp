/// @file fmt_compiled.cpp
/// @brief The compiled part of {fmt}, built into the program rather than loaded as a shared library.
///
/// Included once without FMT_HEADER_ONLY, fmt's implementation header defines its out-of-line
/// functions here; every other file keeps the light declarations-only header.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
// The instances that fmt's headers declare extern, for the one character type in use.
template auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template auto decimal_point_impl(locale_ref) -> char;
}  // namespace detail
FMT_END_NAMESPACE
