/*
 * Keeps one set of reel pictures, painted by ReelArtwork at a single pixel size, together with the
 * rectangles that change between each picture and the one before it. request switches to a new
 * size only when no reel has drawn the current size for kInUseMs; it clears everything through
 * startOver and starts a low-priority Painter thread that fills in the missing pictures in order.
 * paintNow paints them on the calling thread instead. publish stores each picture under the lock,
 * compares it with its neighbours outside the lock, stores the differences and broadcasts a
 * change. frame and difference read under the same lock and return nothing for any size but the
 * current one.
 */
#include "displays/ReelFrameCache.h"

namespace
{
/** How long a size counts as in use after a reel last drew it. */
constexpr juce::uint32 kInUseMs = 1000;

/** Rows per band of a difference, and the gap below which two changed stretches of a band are
    repainted as one. */
constexpr int kBandRows = 16;
constexpr int kJoinGap = 32;
} // namespace

//==============================================================================
class ReelFrameCache::Painter : public juce::Thread
{
public:
    Painter (ReelFrameCache& c, int s, juce::Image bg) :
        juce::Thread ("Reel frames"), cache (c), size (s), background (std::move (bg))
    {
    }

    // paintFrame checks threadShouldExit once per row, so the wait normally ends after at most one
    // row.
    ~Painter() override { stopThread (10000); }

    void run() override
    {
        for (int picture = 0; picture < distinctFrames && !threadShouldExit(); ++picture)
        {
            // Pictures already present, for example those painted by paintNow, are skipped, so a
            // restarted painter paints only what is still missing.
            if (cache.has (picture))
                continue;

            auto image = cache.artwork.paintFrame (size, turnOf (picture), background,
                                                   [this] { return threadShouldExit(); });

            // A null image means paintFrame stopped early for thread exit; nothing is published
            // for it.
            if (image.isValid())
                cache.publish (picture, std::move (image));
        }
    }

private:
    ReelFrameCache& cache;
    const int size;
    const juce::Image background;
};

//==============================================================================
ReelFrameCache::ReelFrameCache() = default;

ReelFrameCache::~ReelFrameCache()
{
    // The painter thread writes into this cache, so it has to be stopped before the members it
    // uses are destroyed.
    stopPainter();
    removeAllChangeListeners();
}

float ReelFrameCache::turnOf (int picture) noexcept
{
    // Picture k is k/60 of a full turn; for example, picture 10 is a turn of pi/3.
    return juce::MathConstants<float>::twoPi * (float)picture / 60.0f;
}

bool ReelFrameCache::request (int newSize, const juce::Image& newBackground)
{
    if (newSize <= 0)
        return false;

    const auto now = juce::Time::getMillisecondCounter();

    if (newSize == size)
    {
        // Pictures painted one by one for a reel drawn off screen: the rest follow.
        if ((painter == nullptr || !painter->isThreadRunning()) && !complete())
            startPainter();

        return true;
    }

    // A size drawn within the last second is kept and the request refused. The unsigned
    // subtraction stays correct when the millisecond counter wraps.
    if (size != 0 && now - lastUseMs < kInUseMs)
        return false;

    startOver (newSize, newBackground);
    lastUseMs = now;
    startPainter();
    return true;
}

void ReelFrameCache::startOver (int newSize, const juce::Image& newBackground)
{
    stopPainter();
    const juce::ScopedLock held (lock);
    // The pictures and their differences belong to the old size and are dropped together.
    pictures = {};
    changedFromPrevious = {};
    size = newSize;
    background = newBackground;
}

juce::Image ReelFrameCache::frame (int forSize, int atlasFrame)
{
    if (forSize != size || size == 0)
        return {};

    // Marks this size as in use, so request will not switch away from it for kInUseMs.
    lastUseMs = juce::Time::getMillisecondCounter();
    const juce::ScopedLock held (lock);
    // The image is null while that picture has not been painted yet.
    return pictures[pictureIndex (atlasFrame)];
}

std::optional<juce::RectangleList<int>> ReelFrameCache::difference (int forSize, int fromFrame, int toFrame)
{
    if (forSize != size || size == 0)
        return std::nullopt;

    const auto from = pictureIndex (fromFrame);
    const auto to = pictureIndex (toFrame);
    const juce::ScopedLock held (lock);

    if (pictures[from].isNull() || pictures[to].isNull())
        return std::nullopt;

    if (from == to)
        return juce::RectangleList<int>();

    // changedFromPrevious[i] holds the pixels that differ between picture i - 1 and picture i.
    // That set is the same in both directions, so it serves forward and backward steps. Entries
    // not compared yet are empty optionals, and any pair that is not adjacent gives nullopt.
    if (to == pictureIndex ((int)from - 1))
        return changedFromPrevious[from];

    if (from == pictureIndex ((int)to - 1))
        return changedFromPrevious[to];

    return std::nullopt;
}

void ReelFrameCache::paintNow (int newSize, const juce::Image& newBackground, int onlyFrame)
{
    if (newSize <= 0)
        return;

    if (newSize != size)
    {
        startOver (newSize, newBackground);
    }
    else
    {
        // Whatever the painter has not finished yet is painted here instead.
        stopPainter();
    }

    lastUseMs = juce::Time::getMillisecondCounter();

    // With a negative onlyFrame every missing picture is painted; otherwise only onlyFrame modulo
    // distinctFrames. The painter is not restarted here; a later request for the same size
    // restarts it when pictures are still missing.
    for (int picture = 0; picture < distinctFrames; ++picture)
    {
        if (onlyFrame >= 0 && picture != onlyFrame % distinctFrames)
            continue;

        // The lock is held only for the check, not during the long paint.
        const auto missing = [&]
        {
            const juce::ScopedLock held (lock);
            return pictures[(size_t)picture].isNull();
        }();

        if (missing)
            publish (picture, artwork.paintFrame (size, turnOf (picture), background));
    }
}

bool ReelFrameCache::has (int picture) const
{
    const juce::ScopedLock held (lock);
    return pictures[(size_t)picture].isValid();
}

bool ReelFrameCache::complete() const
{
    for (int picture = 0; picture < distinctFrames; ++picture)
        if (!has (picture))
            return false;

    return true;
}

size_t ReelFrameCache::bytesHeld() const
{
    const juce::ScopedLock held (lock);
    size_t bytes = 0;

    for (const auto& picture : pictures)
        if (picture.isValid())
            bytes += (size_t)picture.getWidth() * (size_t)picture.getHeight() * 3;

    return bytes;
}

void ReelFrameCache::stopPainter() { painter.reset(); }

void ReelFrameCache::startPainter()
{
    painter = std::make_unique<Painter> (*this, size, background);
    painter->startThread (juce::Thread::Priority::low);
}

void ReelFrameCache::publish (int picture, juce::Image image)
{
    // Wraps, so the picture before 0 is the last one.
    const auto previous = (picture + distinctFrames - 1) % distinctFrames;
    const auto next = (picture + 1) % distinctFrames;
    juce::Image before, after;

    {
        const juce::ScopedLock held (lock);
        pictures[(size_t)picture] = image;
        before = pictures[(size_t)previous];
        after = pictures[(size_t)next];
    }

    // Compared outside the lock: a reel drawing meanwhile need not wait.
    std::optional<juce::RectangleList<int>> fromBefore, toAfter;

    // Only neighbours already painted are compared; a missing neighbour gets its difference when
    // it is published itself.
    if (before.isValid())
        fromBefore = changedPixels (image, before);

    if (after.isValid())
        toAfter = changedPixels (after, image);

    {
        const juce::ScopedLock held (lock);

        if (fromBefore)
            changedFromPrevious[(size_t)picture] = std::move (fromBefore);

        if (toAfter)
            changedFromPrevious[(size_t)next] = std::move (toAfter);
    }

    // This can run on the painter thread or on paintNow's caller; listeners receive the change
    // asynchronously on the message thread.
    sendChangeMessage();
}

juce::RectangleList<int> ReelFrameCache::changedPixels (const juce::Image& a, const juce::Image& b)
{
    juce::RectangleList<int> changed;

    // Images of different sizes are treated as wholly changed.
    if (a.getBounds() != b.getBounds())
        return juce::RectangleList<int> (a.getBounds().getUnion (b.getBounds()));

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const auto width = a.getWidth(), height = a.getHeight();
    std::vector<bool> column ((size_t)width);

    // Each band is 16 rows high (fewer at the bottom). A column counts as changed if any of its
    // pixels in the band differs.
    for (int top = 0; top < height; top += kBandRows)
    {
        const auto rows = juce::jmin (kBandRows, height - top);
        std::fill (column.begin(), column.end(), false);
        auto any = false;

        for (int y = top; y < top + rows; ++y)
        {
            const auto* pa = da.getLinePointer (y);
            const auto* pb = db.getLinePointer (y);

            for (int x = 0; x < width; ++x)
            {
                const auto offset = (size_t)(x * da.pixelStride);

                // Only the first three bytes of each pixel are compared.
                if (pa[offset] != pb[offset] || pa[offset + 1] != pb[offset + 1] || pa[offset + 2] != pb[offset + 2])
                    column[(size_t)x] = any = true;
            }
        }

        if (!any)
            continue;

        // Stretches of changed columns, joined across short unchanged gaps.
        for (int x = 0; x < width;)
        {
            if (!column[(size_t)x])
            {
                ++x;
                continue;
            }

            auto end = x + 1;

            // The stretch grows until more than kJoinGap unchanged columns follow one another,
            // then the trailing unchanged columns are trimmed off. Changed columns 10 to 12 and 40
            // lie 27 apart, which is within kJoinGap, so they give one rectangle at x 10, 31 wide.
            for (auto gap = 0; end < width && gap <= kJoinGap; ++end)
                gap = column[(size_t)end] ? 0 : gap + 1;

            while (!column[(size_t)(end - 1)])
                --end;

            // The rectangles are kept unmerged, one row of stretches per band.
            changed.addWithoutMerging ({x, top, end - x, rows});
            x = end;
        }
    }

    return changed;
}
