// The fields of a record as references, for the codec and for code that walks a record field by field.
//
// Short records list them with std::tie. A long one (a hundred and more fields) lists them with field_refs:
// a flat set of references. Reaching element I of a std::tuple goes through I nested bases, and GCC's
// sequence-point warning walks that chain for every element, so a tuple of 166 references cost each
// translation unit that walked it most of a minute; field_refs costs about a second.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace bridge {

template <size_t I, class T>
struct FieldRef {
  T& ref;
};

template <class Indices, class... Ts>
struct FieldRefsOf;

template <size_t... I, class... Ts>
struct FieldRefsOf<std::index_sequence<I...>, Ts...> : FieldRef<I, Ts>... {
  // f(field...) in order.
  template <class F>
  decltype(auto) apply(F&& f) const {
    return std::forward<F>(f)(static_cast<const FieldRef<I, Ts>&>(*this).ref...);
  }
};

template <class... Ts>
struct FieldRefs : FieldRefsOf<std::index_sequence_for<Ts...>, Ts...> {
  static constexpr size_t count = sizeof...(Ts);
};

template <class... Ts>
FieldRefs<Ts...> field_refs(Ts&... fields) {
  return FieldRefs<Ts...>{{{fields}...}};
}

template <class T>
inline constexpr bool is_field_refs = false;
template <class... Ts>
inline constexpr bool is_field_refs<FieldRefs<Ts...>> = true;

// f(field...) over what a record's `fields` returns, a std::tuple of references or field_refs.
template <class F, class Fields>
decltype(auto) apply_fields(F&& f, const Fields& fields) {
  if constexpr (is_field_refs<Fields>) {
    return fields.apply(std::forward<F>(f));
  } else {
    return std::apply(std::forward<F>(f), fields);
  }
}

// How many fields a record's `fields` lists.
template <class Fields>
constexpr size_t field_count() {
  using Plain = std::remove_cvref_t<Fields>;
  if constexpr (is_field_refs<Plain>) {
    return Plain::count;
  } else {
    return std::tuple_size_v<Plain>;
  }
}

}  // namespace bridge
