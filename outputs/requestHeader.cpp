#include "outputs/requestHeader.hpp"

#include "sources/headerDefaults.hpp"

namespace tileport {

BackgroundOptions withHeader(const ConversionRequest& request, const GroupFiles& files)
{
    BackgroundOptions background = request.background;
    GbaStorage given{background.bits, background.affine, background.shape, request.bitsGiven, request.blocksGiven};
    given.shape.widthGiven = background.widthGiven;
    const GbaStorage storage = storageWithHeader(given, files, "tileconv");
    background.bits = storage.bits;
    background.affine = storage.affine;
    background.shape = storage.shape;
    background.widthGiven = storage.shape.widthGiven;
    return background;
}

} // namespace tileport
