// Runs one ONNX graph on the CPU with onnxruntime: reads its inputs from a tensor file and writes all of its
// outputs to another, so the fitting tools can check a fitted model's answers without onnxruntime's Python
// package.
//
//   run_graph MODEL.onnx INPUTS.tensors OUTPUTS.tensors
//
// A tensor file is "VXT1", a u32 count, then per tensor: u32 name length, the name, i32 ONNX element type,
// u32 rank, i64 dims, the elements' bytes; all little-endian, as the machine writes them. An input of no
// name feeds the graph's input at its position.
#include <onnxruntime_cxx_api.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One tensor as the file holds it. The onnxruntime inputs are built over these bytes without a
// copy, so a Tensor must outlive the run it feeds.
struct Tensor {
  std::string name;
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  std::vector<int64_t> dims;
  std::vector<char> bytes;
};

// Bytes per element. Reading and writing both size their data with it, so a type missing here is
// refused in either direction; a new type needs its case only here.
size_t element_size(ONNXTensorElementDataType type) {
  switch (type) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32: return 4;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE: case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64: return 8;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16: return 2;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8: case ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL: return 1;
    default: throw std::runtime_error("unsupported element type " + std::to_string(type));
  }
}

// Takes the value's bytes as they lie in the file, without swapping, and throws when fewer than
// sizeof(T) are left.
template <typename T>
T read_value(std::istream& in) {
  T value{};
  if (!in.read(reinterpret_cast<char*>(&value), sizeof value)) throw std::runtime_error("truncated tensor file");
  return value;
}

std::vector<Tensor> read_tensors(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4];
  if (!in.read(magic, 4) || std::memcmp(magic, "VXT1", 4) != 0) throw std::runtime_error("not a tensor file: " + path);
  std::vector<Tensor> tensors(read_value<uint32_t>(in));
  for (Tensor& t : tensors) {
    t.name.resize(read_value<uint32_t>(in));
    if (!in.read(t.name.data(), static_cast<std::streamsize>(t.name.size()))) throw std::runtime_error("truncated name");
    t.type = static_cast<ONNXTensorElementDataType>(read_value<int32_t>(in));
    t.dims.resize(read_value<uint32_t>(in));
    // Starting from 1 makes a tensor of rank 0 a single element. Dims {2, 3} of floats give 6
    // elements and 24 bytes; a dimension of 0 gives no bytes, and the read below then has nothing
    // to fetch.
    size_t count = 1;
    for (int64_t& d : t.dims) {
      d = read_value<int64_t>(in);
      if (d < 0) throw std::runtime_error("negative dimension in " + t.name);
      count *= static_cast<size_t>(d);
    }
    t.bytes.resize(count * element_size(t.type));
    if (!in.read(t.bytes.data(), static_cast<std::streamsize>(t.bytes.size()))) throw std::runtime_error("truncated data");
  }
  return tensors;
}

template <typename T>
void write_value(std::ostream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes the same layout, field by field, that read_tensors takes in, so the two must change
// together. names[i] labels values[i]: there must be a name for every value.
void write_tensors(const std::string& path, const std::vector<std::string>& names, std::vector<Ort::Value>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write("VXT1", 4);
  write_value<uint32_t>(out, static_cast<uint32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    const auto info = values[i].GetTensorTypeAndShapeInfo();
    const auto type = info.GetElementType();
    const std::vector<int64_t> dims = info.GetShape();
    write_value<uint32_t>(out, static_cast<uint32_t>(names[i].size()));
    out.write(names[i].data(), static_cast<std::streamsize>(names[i].size()));
    write_value<int32_t>(out, static_cast<int32_t>(type));
    write_value<uint32_t>(out, static_cast<uint32_t>(dims.size()));
    for (const int64_t d : dims) write_value<int64_t>(out, d);
    out.write(static_cast<const char*>(values[i].GetTensorRawData()),
              static_cast<std::streamsize>(info.GetElementCount() * element_size(type)));
  }
  // A stream that has failed stays failed and ignores later writes, so a file that could not be
  // opened is noticed here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Exit codes: 0 when the outputs are written, 1 for an exception, with its message on stderr, and
// 2 for a wrong number of arguments.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: run_graph MODEL.onnx INPUTS.tensors OUTPUTS.tensors\n";
    return 2;
  }
  try {
    Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "run_graph");
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(2);
    Ort::Session session(env, argv[1], options);
    std::vector<Tensor> tensors = read_tensors(argv[2]);
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::vector<Ort::Value> inputs;
    std::vector<const char*> input_names;
    Ort::AllocatorWithDefaultOptions allocator;
    for (size_t i = 0; i < tensors.size(); ++i) {
      Tensor& t = tensors[i];
      // An unnamed tensor at index 1 gets the name of the graph's second input; past the last
      // input the name stays empty. The text is copied into t.name before the temporary from
      // GetInputNameAllocated frees it at the end of the statement.
      if (t.name.empty() && i < session.GetInputCount()) t.name = session.GetInputNameAllocated(i, allocator).get();
      // The value points into t.bytes, and the next line stores a pointer into t.name. Neither the
      // vector of tensors nor these members may be resized or reassigned until Run has returned.
      inputs.push_back(Ort::Value::CreateTensor(memory, t.bytes.data(), t.bytes.size(), t.dims.data(), t.dims.size(), t.type));
      input_names.push_back(t.name.c_str());
    }
    std::vector<std::string> output_names;
    // Each allocated name is freed at the end of its statement, so the strings keep copies.
    for (size_t i = 0; i < session.GetOutputCount(); ++i) output_names.push_back(session.GetOutputNameAllocated(i, allocator).get());
    std::vector<const char*> output_ptrs;
    // The pointers are taken only once output_names is complete: a push_back that grows the vector
    // moves its strings, and the text of a short string moves with them.
    for (const std::string& n : output_names) output_ptrs.push_back(n.c_str());
    // Outputs come back in the order of output_ptrs, which is the order of output_names, so
    // write_tensors can pair them by index.
    auto outputs = session.Run(Ort::RunOptions{nullptr}, input_names.data(), inputs.data(), inputs.size(), output_ptrs.data(),
                               output_ptrs.size());
    write_tensors(argv[3], output_names, outputs);
  } catch (const std::exception& error) {
    std::cerr << "run_graph: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
