// The drawn drop shadow: the window's outline moved into the shadow bitmap (and shrunk when the
// blur is wider than the size), a round kernel stamped along its edges, the inside filled, and
// the part under the window cleared. Rows and columns outside the bitmap count as empty and are
// never written.
#include "window/ShadowBitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const int kEmptyLeft = INT_MAX / 4;
const int kEmptyRight = INT_MIN / 4;

// Left and right ends of every row of the shadow bitmap.
class Outline {
public:
    explicit Outline(int rows) : left_(size_t(rows), kEmptyLeft), right_(size_t(rows), kEmptyRight) {}

    int Rows() const { return int(left_.size()); }
    int Left(int row) const { return row < 0 || row >= Rows() ? kEmptyLeft : left_[size_t(row)]; }
    int Right(int row) const { return row < 0 || row >= Rows() ? kEmptyRight : right_[size_t(row)]; }
    bool Empty(int row) const { return Left(row) > Right(row); }
    void Set(int row, int left, int right) {
        bool empty = left > right;
        left_[size_t(row)] = empty ? kEmptyLeft : left;
        right_[size_t(row)] = empty ? kEmptyRight : right;
    }

    // Each row's ends move in by one, and no further out than its neighbours' ends.
    Outline Shrunk() const {
        Outline next(Rows());
        for (int row = 0; row < Rows(); ++row) {
            int left = std::max({Left(row - 1), Left(row), Left(row + 1)}) + 1;
            int right = std::min({Right(row - 1), Right(row), Right(row + 1)}) - 1;
            next.Set(row, left, right);
        }
        return next;
    }

private:
    std::vector<int> left_;
    std::vector<int> right_;
};

class Bitmap {
public:
    Bitmap(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height, 0) {}

    // Pixels x0..x1 of a row, as far as they lie inside the bitmap: f(pixel, column).
    template <class F>
    void ForSpan(int row, int x0, int x1, F f) {
        if (row < 0 || row >= height_) {
            return;
        }
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            f(pixels_[size_t(row) * width_ + x], x);
        }
    }
    std::vector<uint32_t>& Pixels() { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

uint32_t ShadowPixel(const ShadowLook& look, int alpha) {
    alpha = std::max(0, std::min(alpha, 255));
    return uint32_t(alpha) << 24 | PremultiplyShadowColor(look.colour, alpha);
}

// A square of (2r + 1)² cells: solid within the inner radius, fading to nothing at r.
struct Kernel {
    int radius;
    std::vector<uint32_t> cells;

    explicit Kernel(const ShadowLook& look) : radius(std::max(look.blur, look.size)) {
        const int side = 2 * radius + 1;
        const double inner = look.size > look.blur ? look.size - look.blur : 0;
        cells.resize(size_t(side) * side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                double d = std::sqrt(double((x - radius) * (x - radius) + (y - radius) * (y - radius)));
                int alpha = 0;
                if (d < inner) {
                    alpha = look.opacity;
                } else if (d <= radius) {
                    alpha = int((1.0 - (d - inner) / (look.blur + 1)) * look.opacity);
                }
                cells[size_t(y) * side + x] = alpha > 0 ? ShadowPixel(look, alpha) : 0;
            }
        }
    }

    // Centred on (x, y): every covered pixel keeps the larger value.
    void Stamp(Bitmap& bitmap, int x, int y) const {
        const int side = 2 * radius + 1;
        for (int ky = 0; ky < side; ++ky) {
            const uint32_t* row = &cells[size_t(ky) * side];
            const int left = x - radius;
            bitmap.ForSpan(y + ky - radius, left, left + side - 1,
                           [&](uint32_t& pixel, int column) { pixel = std::max(pixel, row[column - left]); });
        }
    }
};

Outline MoveOutline(const std::vector<ShadowSpan>& shape, int rows, int size) {
    Outline outline(rows);
    for (int row = 0; row < rows; ++row) {
        int y = row - size;
        if (y >= 0 && y < int(shape.size())) {
            outline.Set(row, shape[size_t(y)].first + size, shape[size_t(y)].last + size);
        }
    }
    return outline;
}

// The bands at both ends of every row between the kernel's reach from the top and bottom.
void DrawSoftEdge(Bitmap& bitmap, const Outline& outline, const Kernel& kernel, int height) {
    const int r = kernel.radius;
    for (int row = r; row < height - r; ++row) {
        if (outline.Empty(row)) {
            continue;
        }
        int left = outline.Left(row);
        int right = outline.Right(row);
        int leftEnd = std::min(std::max(outline.Left(row - 1), outline.Left(row + 1)), right);
        for (int x = left; x <= leftEnd; ++x) {
            kernel.Stamp(bitmap, x, row);
        }
        int rightStart = std::max(std::min(outline.Right(row - 1), outline.Right(row + 1)) - 1, left);
        for (int x = rightStart; x <= right; ++x) {
            kernel.Stamp(bitmap, x, row);
        }
    }
}

// The inside at full opacity, cleared where the window covers it.
void DrawCore(Bitmap& bitmap, const Outline& outline, const std::vector<ShadowSpan>& shape,
              const ShadowLook& look, int radius, int height) {
    const int s = look.size;
    const int h = int(shape.size());
    const int first = std::min(radius, std::max(0, s - look.offsetY));
    const int last = std::min(std::max(height - radius, std::min(s + h - look.offsetY, height)), height);
    const uint32_t solid = ShadowPixel(look, look.opacity);
    for (int row = std::max(first, 0); row < last; ++row) {
        if (!outline.Empty(row)) {
            bitmap.ForSpan(row, outline.Left(row), outline.Right(row),
                           [&](uint32_t& pixel, int) { pixel = solid; });
        }
        int y = row - s + look.offsetY;
        if (y >= 0 && y < h && shape[size_t(y)].first <= shape[size_t(y)].last) {
            int shift = s - look.offsetX;
            bitmap.ForSpan(row, shape[size_t(y)].first + shift, shape[size_t(y)].last + shift,
                           [](uint32_t& pixel, int) { pixel = 0; });
        }
    }
}

}  // namespace

uint32_t PremultiplyShadowColor(COLORREF colour, int alpha) {
    return uint32_t(GetRValue(colour) * alpha / 255) << 16 | uint32_t(GetGValue(colour) * alpha / 255) << 8 |
           uint32_t(GetBValue(colour) * alpha / 255);
}

std::vector<uint32_t> DrawShadowPixels(const std::vector<ShadowSpan>& shape, int width,
                                       const ShadowLook& look) {
    const int w = width + 2 * look.size;
    const int h = int(shape.size()) + 2 * look.size;
    if (width <= 0 || w <= 0 || h <= 0) {
        return {};
    }
    Bitmap bitmap(w, h);
    Outline outline = MoveOutline(shape, h, look.size);
    for (int pass = look.size; pass < look.blur; ++pass) {
        outline = outline.Shrunk();
    }
    Kernel kernel(look);
    DrawSoftEdge(bitmap, outline, kernel, h);
    DrawCore(bitmap, outline, shape, look, kernel.radius, h);
    return std::move(bitmap.Pixels());
}
