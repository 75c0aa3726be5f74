// The process-wide onnxruntime environment that every session is built in.
#pragma once

namespace Ort {
struct Env;
}

namespace engine {

// Created on first use and never destroyed: sessions of bridge jobs may outlive static destruction.
Ort::Env& ort_env();

}  // namespace engine
