/*
 * Signed Euclidean distance fields built from an image mask. Each pixel is classed inside or
 * outside by its alpha. distanceTo runs the exact squared distance transform, first down every
 * column and then along every row, once toward each class. The constructor combines the two
 * results so that distances are negative inside and positive outside, with the edge half a pixel
 * from each side. sample() reads the stored grid bilinearly between pixel centres.
 */
#include "DistanceField.h"

#include <cmath>
#include <limits>

namespace kestrune::assetgen
{
namespace
{
    // A large finite value stands for no seed. True infinity would turn the intersection formula
    // into infinity minus infinity, which is NaN.
    constexpr double far = 1.0e20;

    /** One-dimensional squared distance transform of the sampled function f: the lower
        envelope of the parabolas rooted at each sample (Felzenszwalb and Huttenlocher). */
    void transform1d (const std::vector<double>& f, std::vector<double>& d, int n)
    {
        // v holds the sample indices of the parabolas on the lower envelope. z[k] and z[k+1] bound
        // where parabola v[k] is lowest. Requires n of at least 1.
        std::vector<int> v ((size_t)n);
        std::vector<double> z ((size_t)n + 1);
        const auto inf = std::numeric_limits<double>::infinity();
        // Abscissa where the parabola rooted at q meets the one rooted at p. q is always greater
        // than p here, so the divisor is never zero.
        const auto meet = [&f] (int q, int p)
        { return ((f[(size_t)q] + (double)q * q) - (f[(size_t)p] + (double)p * p)) / (2.0 * (q - p)); };

        int k = 0;
        v[0] = 0;
        z[0] = -inf;
        z[1] = inf;

        for (int q = 1; q < n; ++q)
        {
            auto s = meet (q, v[(size_t)k]);
            // Pops parabolas that the new one hides entirely, because the new one meets them at or
            // before the start of their stretch.
            while (k > 0 && s <= z[(size_t)k])
                s = meet (q, v[(size_t)--k]);

            ++k;
            v[(size_t)k] = q;
            z[(size_t)k] = s;
            z[(size_t)k + 1] = inf;
        }

        k = 0;
        for (int q = 0; q < n; ++q)
        {
            // The second pass walks q left to right and advances k to the parabola that is lowest
            // at q. The squared distance is then the parabola's height there.
            while (z[(size_t)k + 1] < (double)q)
                ++k;
            const auto p = v[(size_t)k];
            d[(size_t)q] = (double)(q - p) * (q - p) + f[(size_t)p];
        }
    }

    /** Euclidean distance from every pixel to the nearest pixel where `seed` is true. */
    std::vector<float> distanceTo (const std::vector<bool>& seed, int w, int h)
    {
        // Seeds get 0 and every other pixel gets far, so the transform measures distance to the
        // nearest seed.
        std::vector<double> grid ((size_t)(w * h));
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = seed[i] ? 0.0 : far;

        const auto longest = std::max (w, h);
        std::vector<double> f ((size_t)longest), d ((size_t)longest);

        // Columns first, then rows: the squared Euclidean distance separates into the two axes,
        // and the square root is taken only after both passes.
        for (int x = 0; x < w; ++x)
        {
            for (int y = 0; y < h; ++y)
                f[(size_t)y] = grid[(size_t)(y * w + x)];
            transform1d (f, d, h);
            for (int y = 0; y < h; ++y)
                grid[(size_t)(y * w + x)] = d[(size_t)y];
        }

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
                f[(size_t)x] = grid[(size_t)(y * w + x)];
            transform1d (f, d, w);
            for (int x = 0; x < w; ++x)
                grid[(size_t)(y * w + x)] = std::sqrt (d[(size_t)x]);
        }

        // With no seed pixel at all, every value is near sqrt(1e20), about 1e10.
        return std::vector<float> (grid.begin(), grid.end());
    }
} // namespace

DistanceField::DistanceField (const juce::Image& mask) : width (mask.getWidth()), height (mask.getHeight())
{
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    std::vector<bool> inside ((size_t)(width * height)), outside ((size_t)(width * height));

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // A pixel belongs to the shape when its alpha is at least 128, that is, more than half
            // covered.
            const auto in = data.getPixelColour (x, y).getAlpha() >= 128;
            inside[(size_t)(y * width + x)] = in;
            outside[(size_t)(y * width + x)] = !in;
        }
    }

    // Distance to the nearest inside pixel minus distance to the nearest outside pixel, with
    // the half pixel that puts the edge between the two.
    const auto toInside = distanceTo (inside, width, height);
    // Each pixel has distance 0 to its own class, so only the opposite-class distance matters. An
    // inside pixel next to an outside one gets 0.5 - 1 = -0.5. An outside pixel next to an inside
    // one gets 1 - 0.5 = 0.5, which puts the zero crossing on the boundary between them.
    const auto toOutside = distanceTo (outside, width, height);
    distances.resize ((size_t)(width * height));

    for (size_t i = 0; i < distances.size(); ++i)
        distances[i] = inside[i] ? 0.5f - toOutside[i] : toInside[i] - 0.5f;
}

float DistanceField::at (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 1.0e6f;
    return distances[(size_t)(y * width + x)];
}

float DistanceField::sample (float x, float y) const noexcept
{
    // Pixel centres sit at integer + 0.5. For x = 3.5, fx is 3 and tx is 0, which returns pixel 3
    // exactly. For x = 4.0, fx is 3 and tx is 0.5, halfway between pixels 3 and 4.
    const auto fx = std::floor (x - 0.5f), fy = std::floor (y - 0.5f);
    const auto ix = (int)fx, iy = (int)fy;
    const auto tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    const auto top = at (ix, iy) + (at (ix + 1, iy) - at (ix, iy)) * tx;
    const auto bottom = at (ix, iy + 1) + (at (ix + 1, iy + 1) - at (ix, iy + 1)) * tx;
    // Rows are blended horizontally by tx first, then the two results vertically by ty.
    return top + (bottom - top) * ty;
}
} // namespace kestrune::assetgen
