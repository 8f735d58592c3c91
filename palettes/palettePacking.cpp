#include "palettes/palettePacking.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

namespace tileport {

namespace {

// Orders tried after first-fit decreasing, and moves the local search makes for each palette
// it tries to empty: enough for hundreds of sets in well under a second.
constexpr int shuffledOrders = 200;
constexpr int searchSteps = 4000;
// Palettes, the fewest colours first, that the search tries to empty before it gives up.
constexpr std::size_t palettesToTryEmptying = 4;
// A screen holds 16 palettes: sets that first fit spreads over more than twice that are reported
// by its count, not worked on at a cost that grows with the square of the palettes.
constexpr std::size_t mostPalettesImproved = 32;
// Pairs of palettes compared in merging the closest: a few times every pair of 1024 sets.
constexpr std::size_t mergeSteps = std::size_t{1} << 22;

// Fisher-Yates by hand: std::shuffle may differ between standard libraries.
void shuffle(std::vector<std::size_t>& order, std::mt19937& random)
{
    for (std::size_t j = order.size(); j > 1; --j)
        std::swap(order[j - 1], order[random() % j]);
}

// Sets in a palette, with the colours they hold together.
struct Palette {
    std::vector<std::size_t> sets;
    ColourSet colours;
};

// The distinct sets that lie in no other, largest first (ties in the order given).
std::vector<ColourSet> maximalSets(std::span<const ColourSet> sets)
{
    std::vector<ColourSet> sorted(sets.begin(), sets.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ColourSet& a, const ColourSet& b) { return a.count() > b.count(); });
    std::vector<ColourSet> kept;
    for (const ColourSet& set : sorted)
        if (std::none_of(kept.begin(), kept.end(), [&](const ColourSet& k) { return (set & ~k).none(); }))
            kept.push_back(set);
    return kept;
}

// Places the sets in the order given, each in the first palette it fits or, with bestFit, in
// the one it adds fewest colours to.
std::vector<Palette> placeInOrder(const std::vector<ColourSet>& sets, std::span<const std::size_t> order,
                                  std::size_t capacity, bool bestFit)
{
    std::vector<Palette> palettes;
    for (const std::size_t index : order) {
        const ColourSet& set = sets[index];
        Palette* chosen = nullptr;
        std::size_t fewestAdded = capacity + 1;
        for (Palette& palette : palettes) {
            const std::size_t together = (palette.colours | set).count();
            if (together > capacity)
                continue;
            const std::size_t added = together - palette.colours.count();
            if (added < fewestAdded) {
                chosen = &palette;
                fewestAdded = added;
                if (!bestFit || added == 0)
                    break;
            }
        }
        if (chosen == nullptr)
            chosen = &palettes.emplace_back();
        chosen->sets.push_back(index);
        chosen->colours |= set;
    }
    return palettes;
}

// Starts from a palette a set and merges the two whose colours together are fewest while any
// two fit in one: sets of one theme end up together, which placing sets one at a time, in any
// order, misses when every theme's sets would share a palette with any other's. Stops with what
// it has merged once it has compared mergeSteps pairs.
std::vector<Palette> mergeClosest(const std::vector<ColourSet>& sets, std::size_t capacity)
{
    std::vector<Palette> palettes;
    for (std::size_t i = 0; i < sets.size(); ++i)
        palettes.push_back({{i}, sets[i]});
    const std::size_t count = palettes.size();
    const std::size_t none = capacity + 1;
    std::vector<bool> merged(count, false);
    std::size_t steps = 0;
    // Each palette's closest other one and the colours the two hold together. Merging only adds
    // colours, so a count found before is never too high: it is found again when it comes up.
    std::vector<std::size_t> closest(count), together(count);
    auto findClosest = [&](std::size_t i) {
        closest[i] = i;
        together[i] = none;
        for (std::size_t j = 0; j < count; ++j) {
            if (j == i || merged[j])
                continue;
            const std::size_t both = (palettes[i].colours | palettes[j].colours).count();
            if (both < together[i]) {
                closest[i] = j;
                together[i] = both;
            }
        }
        steps += count;
    };
    for (std::size_t i = 0; i < count; ++i)
        findClosest(i);
    while (steps < mergeSteps) {
        std::size_t a = count;
        for (std::size_t i = 0; i < count; ++i)
            if (!merged[i] && together[i] <= capacity && (a == count || together[i] < together[a]))
                a = i;
        if (a == count)
            break;
        const std::size_t b = closest[a];
        if (merged[b] || (palettes[a].colours | palettes[b].colours).count() != together[a]) {
            findClosest(a);
            continue;
        }
        palettes[a].sets.insert(palettes[a].sets.end(), palettes[b].sets.begin(), palettes[b].sets.end());
        palettes[a].colours |= palettes[b].colours;
        merged[b] = true;
        findClosest(a);
    }
    std::vector<Palette> kept;
    for (std::size_t i = 0; i < count; ++i)
        if (!merged[i])
            kept.push_back(std::move(palettes[i]));
    return kept;
}

ColourSet coloursOf(const std::vector<ColourSet>& sets, const std::vector<std::size_t>& members)
{
    ColourSet colours;
    for (const std::size_t index : members)
        colours |= sets[index];
    return colours;
}

// One fewer palette: palette emptied is emptied and its sets placed in the others; a set that
// fits nowhere goes into the palette it shares most colours with, and those of that palette's
// sets that no longer fit wait their turn. Empty when the steps run out first.
std::vector<Palette> emptyPalette(const std::vector<ColourSet>& sets, std::vector<Palette> palettes,
                                  std::size_t emptied, std::size_t capacity, std::mt19937& random)
{
    std::vector<std::size_t> waiting = palettes[emptied].sets;
    palettes.erase(palettes.begin() + static_cast<std::ptrdiff_t>(emptied));
    std::vector<std::size_t> lastMoved(sets.size(), palettes.size());
    for (int step = 0; step < searchSteps && !waiting.empty(); ++step) {
        const auto largest = std::max_element(waiting.begin(), waiting.end(), [&](std::size_t a, std::size_t b) {
            return sets[a].count() < sets[b].count();
        });
        const std::size_t index = *largest;
        waiting.erase(largest);
        const ColourSet& set = sets[index];
        std::size_t best = palettes.size();
        std::size_t bestTogether = 0;
        bool fits = false;
        for (std::size_t p = 0; p < palettes.size(); ++p) {
            const std::size_t together = (palettes[p].colours | set).count();
            const bool fitsHere = together <= capacity;
            // Going back where it was just pushed out of would undo the last move.
            if (!fitsHere && p == lastMoved[index])
                continue;
            if (best == palettes.size() || (fitsHere && !fits) ||
                (fitsHere == fits && together < bestTogether) ||
                (fitsHere == fits && together == bestTogether && random() % 2 == 0)) {
                best = p;
                bestTogether = together;
                fits = fitsHere;
            }
        }
        if (best == palettes.size())
            return {};
        Palette& palette = palettes[best];
        if (fits) {
            palette.sets.push_back(index);
            palette.colours |= set;
            continue;
        }
        std::vector<std::size_t> old = std::move(palette.sets);
        shuffle(old, random);
        palette.sets = {index};
        palette.colours = set;
        for (const std::size_t other : old) {
            if ((palette.colours | sets[other]).count() <= capacity) {
                palette.sets.push_back(other);
                palette.colours |= sets[other];
            } else {
                lastMoved[other] = best;
                waiting.push_back(other);
            }
        }
    }
    if (!waiting.empty())
        return {};
    for (Palette& palette : palettes)
        palette.colours = coloursOf(sets, palette.sets);
    return palettes;
}

// One fewer palette, emptying the smallest first and, when that fails, the next smallest.
std::vector<Palette> emptyOnePalette(const std::vector<ColourSet>& sets, const std::vector<Palette>& palettes,
                                     std::size_t capacity, std::mt19937& random)
{
    std::vector<std::size_t> order(palettes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return palettes[a].colours.count() < palettes[b].colours.count();
    });
    for (std::size_t i = 0; i < std::min(order.size(), palettesToTryEmptying); ++i)
        if (std::vector<Palette> fewer = emptyPalette(sets, palettes, order[i], capacity, random); !fewer.empty())
            return fewer;
    return {};
}

PalettePacking coloursOfPalettes(const std::vector<Palette>& found)
{
    PalettePacking palettes;
    for (const Palette& palette : found)
        palettes.push_back(palette.colours);
    return palettes;
}

} // namespace

PalettePacking packColourSets(std::span<const ColourSet> given, std::size_t capacity)
{
    const std::vector<ColourSet> sets = maximalSets(given);
    std::vector<std::size_t> order(sets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<Palette> best = placeInOrder(sets, order, capacity, false);
    // A fixed seed: the same background always gets the same palettes.
    std::mt19937 random(0x7C0u);
    auto tryOrder = [&](bool bestFit) {
        std::vector<Palette> found = placeInOrder(sets, order, capacity, bestFit);
        if (found.size() < best.size())
            best = std::move(found);
    };
    if (std::vector<Palette> merged = mergeClosest(sets, capacity); merged.size() < best.size())
        best = std::move(merged);
    if (best.size() > mostPalettesImproved)
        return coloursOfPalettes(best);
    // No packing needs fewer palettes than it takes to hold every colour once.
    ColourSet all;
    for (const ColourSet& set : sets)
        all |= set;
    const std::size_t fewest = std::max<std::size_t>(1, (all.count() + capacity - 1) / capacity);
    tryOrder(true);
    for (int i = 0; i < shuffledOrders && best.size() > fewest; ++i) {
        shuffle(order, random);
        tryOrder(i % 2 == 0);
    }
    while (best.size() > fewest) {
        std::vector<Palette> fewer = emptyOnePalette(sets, best, capacity, random);
        if (fewer.empty())
            break;
        best = std::move(fewer);
    }
    return coloursOfPalettes(best);
}

} // namespace tileport
