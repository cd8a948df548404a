// framework/core/GPair.h - two values kept together.
#ifndef FRAMEWORK_CORE_GPAIR_H
#define FRAMEWORK_CORE_GPAIR_H

#include "GTable.h"

/// A plain pair: the first and the second value.
template <class A, class B>
struct GPair
{
    GPair() = default;
    GPair(const A& first, const B& second) : mFirst(first), mSecond(second) {}

    A mFirst{};
    B mSecond{};
};

/// Relocatable when both halves are.
template <class A, class B>
struct GIsRelocatable<GPair<A, B>>
    : std::integral_constant<bool, GIsRelocatable<A>::value && GIsRelocatable<B>::value> {};

#endif // FRAMEWORK_CORE_GPAIR_H
