// Saving a PDF document to a file.
#pragma once

#include <expected>
#include <string>

#include "pdf_export/pdf_document.h"
#include "runtime/engine_error.h"

namespace engine {

// Serialises the whole document in memory, then creates the file (truncating one already there, mode
// 0666 before the process's mask) and writes it. "创建 {path}" over the system's error when the file
// cannot be created; a failure while writing or closing is the system's error alone.
std::expected<void, EngineError> save_pdf_document(const PdfDocument& document, const std::string& path);

}  // namespace engine
