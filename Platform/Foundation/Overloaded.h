#pragma once

namespace ferrow::platform {

// One visitor from several lambdas, for std::visit. The deduction guide is for clang, which
// does not deduce an aggregate's template arguments by itself.
template <typename... Cases> struct Overloaded : Cases... { using Cases::operator()...; };
template <typename... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace ferrow::platform
