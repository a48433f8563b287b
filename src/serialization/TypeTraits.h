/*
 * Classifies standard containers at compile time: a primary template answers false, and partial
 * specializations answer true whatever the element, comparator, hash or allocator arguments.
 * Matching is by exact type, so a const or reference type, or a class derived from a container,
 * answers false. The categories overlap, so the order in which a caller tests them can matter.
 */
#pragma once

#include <array>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The shapes of standard containers that the memento stores and the value printer writes.

namespace mw::serialization::detail {

template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, class A>
struct IsSequence<std::list<T, A>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsSet<std::unordered_set<T, H, E, A>> : std::true_type {};

// Keys may repeat, since multimap counts too.
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsMap<std::multimap<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

// Marks the hash containers, whose iteration order does not follow their keys; they answer true to
// IsSet or IsMap as well.
template <class T>
struct IsUnordered : std::false_type {};
template <class T, class H, class E, class A>
struct IsUnordered<std::unordered_set<T, H, E, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsUnordered<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
struct IsTuple : std::false_type {};
// A pair counts as a tuple of two. A std::array does not, although std::tuple_size accepts it.
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace mw::serialization::detail
