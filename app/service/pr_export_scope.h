// Which photos of a project an export takes.
#pragma once

enum class PrExportScope { all, selected, edited, unedited };
