// Letter case as Windows folds it when it compares names and paths: each
// letter against its capital, beyond ASCII too (D:\ŁÓDŹ is d:\łódź).
#pragma once

namespace tandrivo {

// The capital of `letter`, or `letter` itself when it has none.
[[nodiscard]] char32_t capitalOf(char32_t letter);

}  // namespace tandrivo
