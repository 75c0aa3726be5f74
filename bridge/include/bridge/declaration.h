// What one bridge function carries, written once for both sides: its arguments in wire order and the
// value of a successful reply. The engine's wiring and the app's calls compare their own types with the
// declaration at compile time, so an argument or result that drifts on one side fails the build instead
// of being read as other bytes.
#pragma once

#include <cstddef>
#include <type_traits>

namespace bridge {

// Among a declaration's arguments: the port of the progress stream the function posts its items to.
template <class Item>
struct StreamOf {
  using item = Item;
};

template <class T>
inline constexpr bool is_stream_v = false;
template <class Item>
inline constexpr bool is_stream_v<StreamOf<Item>> = true;

namespace declaration_detail {
template <class... Arguments>
struct FirstStream {
  using item = void;
};
template <class Item, class... Rest>
struct FirstStream<StreamOf<Item>, Rest...> {
  using item = Item;
};
template <class First, class... Rest>
struct FirstStream<First, Rest...> : FirstStream<Rest...> {};
}  // namespace declaration_detail

// A declaration written as `Result(Arguments...)`; `void` when the reply carries no value.
template <class Signature>
struct Declared;

template <class Result, class... Arguments>
struct Declared<Result(Arguments...)> {
  using signature = Result(Arguments...);
  using result = Result;
  static constexpr size_t stream_count = (size_t{is_stream_v<Arguments>} + ... + 0);
  // The items of the function's progress stream; void for a plain call.
  using stream_item = typename declaration_detail::FirstStream<Arguments...>::item;
};

// One specialisation per built function, `Declaration<FunctionId::name> : Declared<Result(Arguments...)>`,
// in the headers of bridge/declarations/.
template <auto Id>
struct Declaration;

template <auto Id>
concept declared = requires {
  typename Declaration<Id>::signature;
};

// Fails to compile, naming both signatures, when a side's own signature differs from the declaration.
template <class DeclaredSignature, class OwnSignature>
consteval bool matches_declaration() {
  static_assert(std::is_same_v<DeclaredSignature, OwnSignature>,
                "a bridge function's types differ from its declaration (see the two signatures above)");
  return true;
}

}  // namespace bridge
