#include "screen/eightBitNote.hpp"

namespace tileport {

bool looksEightBit(const GroupFiles& files)
{
    const std::uintmax_t size = files.tiles.size;
    if (size == 0 || size % eightBitTileBytes != 0 || size > usableTileBytes / tileBytes * eightBitTileBytes)
        return false;
    const std::size_t entries = files.map.bytes.size() / bytesPerWord;
    if (entries == 0)
        return false;
    for (std::size_t index = 0; index < entries; ++index)
        if (readGbaMapEntry(readWord(files.map.bytes.data(), index)).tile >= size / eightBitTileBytes)
            return false;
    return true;
}

std::string eightBitNote(const std::string& group, const GroupFiles& files, const GroupFormat& format)
{
    if (!isPlain(format) || format.layout != Layout::gba || !looksEightBit(files))
        return {};
    return "tileview: note: " + files.tiles.name + " looks like 8-bit tiles: whole 64-byte tiles, of which " +
           files.map.name + " uses only the first half read as 4-bit; if so, draw " + group +
           " with --bits 8 and convert it with tileconv --bits 8\n";
}

} // namespace tileport
