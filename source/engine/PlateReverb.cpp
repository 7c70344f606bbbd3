#include "PlateReverb.h"

namespace nimbra
{

void PlateReverb::prepare (float) {}
void PlateReverb::process (float*, float*, int, float, float, float) noexcept {}
void PlateReverb::clear() noexcept {}

} // namespace nimbra
