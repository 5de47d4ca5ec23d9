#pragma once
// TOPCON point files: FC-4 (five lines per point) and GTS-7 (one
// comma-separated line per point), read and written; and two XML point lists
// written for TOPCON software, the "XML" point job and LandXML.

#include <optional>
#include <string>
#include <string_view>

#include "engine/exchange/exchange.h"

namespace tavorin {

enum class TopconFormat { Fc4, Gts7, Xml, LandXml };

// "FC 4", "GTS 7", "XML" or "LANDXML" as the pages name them; nothing for any other text.
std::optional<TopconFormat> TopconFormatOf(std::string_view format);

// FC-4: name, X, Y, Z and code on five lines; GTS-7: "Name,X,Y,Z,Code".
// Only these two are read; any other format reads nothing.
ImportReport ImportTopcon(Drawing& drawing, TopconFormat format, const std::string& file,
                          const ProgressCallback* progress = nullptr);

ExportReport ExportTopcon(const Drawing& drawing, bool selectedOnly, TopconFormat format, const std::string& file,
                          const ProgressCallback* progress = nullptr);

}  // namespace tavorin
