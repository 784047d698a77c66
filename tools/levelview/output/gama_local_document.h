// The network as a gama-local input document, so that a surveyor can check
// an adjustment in GNU Gama: known points fixed (fix="z"), the others
// adjusted (adj="z", or adj="Z" in a free network, whose points then carry
// its datum), and each observation a <dh> with its value (m), standard
// deviation (mm) and length (km). The parts that were not adjusted are left
// out.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_GAMA_LOCAL_DOCUMENT_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_GAMA_LOCAL_DOCUMENT_H

#include <string>

#include "levelling/network/adjustment.h"
#include "levelling/network/network.h"

namespace Levelview {

std::string GamaLocalDocument(const Levelling::Network& network, const Levelling::Adjustment& adjustment);

}  // namespace Levelview

#endif
