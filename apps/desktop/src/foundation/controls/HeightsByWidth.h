#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace zp {

// The last few heights a widget or layout answered, by width. One layout pass asks the same few
// widths many times, and each answer lays the whole text or every row out; the owner clears it
// whenever what the heights depend on changes.
template <std::size_t N> class HeightsByWidth {
public:
    std::optional<int> find(int width) const {
        for (std::size_t i = 0; i < used_; ++i)
            if (kept_[i].first == width) return kept_[i].second;
        return std::nullopt;
    }

    // Takes the place of the oldest once all are in use.
    void keep(int width, int height) {
        kept_[next_] = {width, height};
        next_ = (next_ + 1) % N;
        if (used_ < N) ++used_;
    }

    void clear() {
        used_ = 0;
        next_ = 0;
    }

private:
    std::array<std::pair<int, int>, N> kept_{};
    std::size_t used_ = 0;
    std::size_t next_ = 0;
};

} // namespace zp
