#pragma once

#include <utility>
#include <vector>

#include "client/foundation/Rng.h"

namespace orvanel {

struct ListShuffle {
    // Fisher-Yates in place with the shared Rng: for n from the length down to 2, swap the
    // element n-1 with one picked uniformly in 0..n-1.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int n = static_cast<int>(list.size()); n > 1; --n) {
            const int k = Rng::below(n);
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n - 1)]);
        }
    }
};

}  // namespace orvanel
