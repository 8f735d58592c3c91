#include "convert/colourReduction.hpp"

#include "convert/paletteColour.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tileport {

namespace {

// The distance in 12-bit colour between every two of the palette's colour numbers.
class Distances {
public:
    explicit Distances(const EightBitPalette& palette) : count_(palette.colourOfNumber.size()), table_(count_ * count_)
    {
        for (std::size_t a = 0; a < count_; ++a)
            for (std::size_t b = 0; b < count_; ++b)
                table_[a * count_ + b] = std::sqrt(static_cast<double>(squaredDistance(
                    readWscColour(palette.colourOfNumber[a]), readWscColour(palette.colourOfNumber[b]))));
    }

    double operator()(std::size_t a, std::size_t b) const { return table_[a * count_ + b]; }

private:
    std::size_t count_;
    std::vector<double> table_;
};

// Colour numbers and the pixels that show each, in the order first met.
using Weights = std::vector<std::pair<std::size_t, std::size_t>>;

void addPixels(Weights& weights, std::size_t number, std::size_t pixels)
{
    const auto at = std::find_if(weights.begin(), weights.end(), [number](const auto& w) { return w.first == number; });
    if (at == weights.end())
        weights.emplace_back(number, pixels);
    else
        at->second += pixels;
}

Weights weightsOf(const TileIndices& tile, const EightBitPalette& palette)
{
    Weights weights;
    for (const auto& row : tile)
        for (const std::uint8_t index : row)
            if (index != 0)
                addPixels(weights, palette.number[index], 1);
    return weights;
}

// The colours left when, until no more than capacity are, the colour whose pixels cost least to
// move (their count times the distance) is merged into its nearest, its pixels counted there;
// ties go to the colours met first. into names where each merged colour's pixels went.
struct MergedColours {
    std::vector<std::size_t> left;
    std::vector<std::pair<std::size_t, std::size_t>> into;
};

MergedColours mergeDown(Weights weights, std::size_t capacity, const Distances& distance)
{
    MergedColours merged;
    std::vector<std::size_t> nearest(weights.size());
    const auto findNearest = [&](std::size_t a) {
        std::size_t best = a;
        for (std::size_t b = 0; b < weights.size(); ++b)
            if (b != a && (best == a || distance(weights[a].first, weights[b].first) <
                                            distance(weights[a].first, weights[best].first)))
                best = b;
        return best;
    };
    if (weights.size() > capacity)
        for (std::size_t a = 0; a < weights.size(); ++a)
            nearest[a] = findNearest(a);
    while (weights.size() > capacity) {
        std::size_t from = 0;
        double least = -1;
        for (std::size_t a = 0; a < weights.size(); ++a) {
            const double cost = static_cast<double>(weights[a].second) *
                                distance(weights[a].first, weights[nearest[a]].first);
            if (least < 0 || cost < least) {
                least = cost;
                from = a;
            }
        }
        const std::size_t to = nearest[from];
        merged.into.emplace_back(weights[from].first, weights[to].first);
        weights[to].second += weights[from].second;
        weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(from));
        nearest.erase(nearest.begin() + static_cast<std::ptrdiff_t>(from));
        for (std::size_t a = 0; a < weights.size(); ++a) {
            if (nearest[a] == from)
                nearest[a] = weights.size() > 1 ? findNearest(a) : a;
            else if (nearest[a] > from)
                --nearest[a];
        }
    }
    for (const auto& [number, pixels] : weights)
        merged.left.push_back(number);
    return merged;
}

// For each colour number, the first 8-bit index that shows it.
std::vector<std::uint8_t> firstIndexOfNumbers(const EightBitPalette& palette)
{
    std::vector<std::uint8_t> first(palette.colourOfNumber.size(), 0);
    for (std::size_t index = eightBitColours - 1; index > 0; --index)
        first[palette.number[index]] = static_cast<std::uint8_t>(index);
    return first;
}

// Each tile's colours merged until a palette holds them, each merged colour's pixels following
// it to the colour it ended in, as the index the tile first shows it by.
void mergeEachTile(std::span<TileIndices> tiles, const EightBitPalette& palette, std::size_t colours,
                   const Distances& distance)
{
    std::vector<std::size_t> finalOf(palette.colourOfNumber.size());
    std::vector<std::uint8_t> indexOf(palette.colourOfNumber.size());
    for (TileIndices& tile : tiles) {
        const Weights weights = weightsOf(tile, palette);
        if (weights.size() <= colours)
            continue;
        for (auto row = tile.rbegin(); row != tile.rend(); ++row)
            for (auto index = row->rbegin(); index != row->rend(); ++index)
                if (*index != 0)
                    indexOf[palette.number[*index]] = *index;
        const MergedColours merged = mergeDown(weights, colours, distance);
        for (const auto& [number, pixels] : weights)
            finalOf[number] = number;
        for (const auto& [from, to] : merged.into)
            for (std::size_t& target : finalOf)
                if (target == from)
                    target = to;
        for (auto& row : tile)
            for (std::uint8_t& index : row)
                if (index != 0 && finalOf[palette.number[index]] != palette.number[index])
                    index = indexOf[finalOf[palette.number[index]]];
    }
}

// The palette's colour nearest to the number, the first of equals.
std::size_t nearestIn(const std::vector<std::size_t>& palette, std::size_t number, const Distances& distance)
{
    std::size_t best = palette.front();
    for (const std::size_t colour : palette)
        if (distance(number, colour) < distance(number, best))
            best = colour;
    return best;
}

// What showing the tile in the palette costs: each pixel's move to its nearest colour there.
double costIn(const Weights& tile, const std::vector<std::size_t>& palette, const Distances& distance)
{
    if (palette.empty())
        return std::numeric_limits<double>::infinity();
    double cost = 0;
    for (const auto& [number, pixels] : tile)
        cost += static_cast<double>(pixels) * distance(number, nearestIn(palette, number, distance));
    return cost;
}

std::size_t cheapestPalette(const Weights& tile, const std::vector<std::vector<std::size_t>>& palettes,
                            const Distances& distance)
{
    std::size_t best = 0;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        const double cost = costIn(tile, palettes[p], distance);
        if (cost < least) {
            least = cost;
            best = p;
        }
    }
    return best;
}

// Palettes for the tiles, as clusters are found: a first palette of the tile of most pixels, each
// next of the tile the palettes so far show worst; then, in rounds, each tile given the palette
// that shows it best and each palette remade from its tiles' colours, merged down as a tile's
// are, while the whole cost falls.
std::vector<std::vector<std::size_t>> choosePalettes(const std::vector<Weights>& tiles, std::size_t colours,
                                                     std::size_t count, const Distances& distance)
{
    std::vector<std::vector<std::size_t>> palettes;
    std::vector<double> worst(tiles.size());
    for (std::size_t t = 0; t < tiles.size(); ++t)
        for (const auto& [number, pixels] : tiles[t])
            worst[t] += static_cast<double>(pixels);
    while (palettes.size() < count) {
        const auto seed = static_cast<std::size_t>(std::max_element(worst.begin(), worst.end()) - worst.begin());
        if (worst[seed] <= 0)
            break;
        std::vector<std::size_t>& palette = palettes.emplace_back();
        for (const auto& [number, pixels] : tiles[seed])
            palette.push_back(number);
        for (std::size_t t = 0; t < tiles.size(); ++t)
            worst[t] = std::min(worst[t], costIn(tiles[t], palette, distance));
    }
    std::vector<std::vector<std::size_t>> best = palettes;
    double leastCost = std::numeric_limits<double>::infinity();
    constexpr int mostRounds = 16; // the cost falls by little after the first few
    for (int round = 0; round < mostRounds; ++round) {
        std::vector<Weights> pooled(palettes.size());
        double cost = 0;
        for (const Weights& tile : tiles) {
            const std::size_t home = cheapestPalette(tile, palettes, distance);
            cost += costIn(tile, palettes[home], distance);
            for (const auto& [number, pixels] : tile)
                addPixels(pooled[home], number, pixels);
        }
        if (cost >= leastCost)
            break;
        leastCost = cost;
        best = palettes;
        for (std::size_t p = 0; p < palettes.size(); ++p)
            if (!pooled[p].empty())
                palettes[p] = mergeDown(pooled[p], colours, distance).left;
    }
    return best;
}

} // namespace

ColourReduction reduceColours(std::span<TileIndices> tiles, const EightBitPalette& palette, std::size_t colours,
                              std::size_t palettes)
{
    const std::vector<TileIndices> before(tiles.begin(), tiles.end());
    const Distances distance(palette);
    const std::vector<std::uint8_t> indexOf = firstIndexOfNumbers(palette);
    mergeEachTile(tiles, palette, colours, distance);

    ColourReduction reduced;
    std::vector<Weights> weights;
    std::vector<ColourSet> sets;
    for (const TileIndices& tile : tiles) {
        weights.push_back(weightsOf(tile, palette));
        ColourSet set;
        for (const auto& [number, pixels] : weights.back())
            set.set(number);
        if (std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    }
    if (packColourSets(sets, colours).size() > palettes) {
        const std::vector<std::vector<std::size_t>> chosen = choosePalettes(weights, colours, palettes, distance);
        for (const std::vector<std::size_t>& each : chosen) {
            ColourSet set;
            for (const std::size_t number : each)
                set.set(number);
            reduced.palettes.push_back(set);
        }
        for (std::size_t t = 0; t < tiles.size(); ++t) {
            const std::vector<std::size_t>& home = chosen[cheapestPalette(weights[t], chosen, distance)];
            for (auto& row : tiles[t])
                for (std::uint8_t& index : row)
                    if (index != 0 && std::find(home.begin(), home.end(), palette.number[index]) == home.end())
                        index = indexOf[nearestIn(home, palette.number[index], distance)];
        }
    }

    for (std::size_t t = 0; t < tiles.size(); ++t) {
        bool touched = false;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (std::size_t x = 0; x < tileSide; ++x) {
                const std::size_t was = palette.number[before[t][y][x]];
                const std::size_t now = palette.number[tiles[t][y][x]];
                if (before[t][y][x] == 0 || was == now)
                    continue;
                touched = true;
                ++reduced.change.pixels;
                reduced.change.largestSquaredDistance = std::max(
                    reduced.change.largestSquaredDistance,
                    squaredDistance(readWscColour(palette.colourOfNumber[was]), readWscColour(palette.colourOfNumber[now])));
            }
        reduced.change.tiles += touched ? 1 : 0;
    }
    return reduced;
}

} // namespace tileport
