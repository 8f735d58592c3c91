#include "outputs/requestHeader.hpp"

#include "sources/headerDefaults.hpp"

namespace tileport {

BackgroundOptions withHeader(const ConvOptions& options, const GroupFiles& files)
{
    BackgroundOptions background = options.background;
    GbaStorage given{background.bits, background.affine, background.shape, options.bitsGiven, options.blocksGiven};
    given.shape.widthGiven = background.widthGiven;
    const GbaStorage storage = storageWithHeader(given, files, "tileconv");
    background.bits = storage.bits;
    background.affine = storage.affine;
    background.shape = storage.shape;
    background.widthGiven = storage.shape.widthGiven;
    return background;
}

} // namespace tileport
