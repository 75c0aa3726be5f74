// The bodies of the PSD template bridge functions, gathered for the dispatch table:
//   parsePsdTemplate   → parse_psd_template
//   exportPsdJigsawPng → render_psd_jigsaw
#pragma once

#include "psd_template/parse_psd_template.h"
#include "psd_template/render_psd_jigsaw.h"
