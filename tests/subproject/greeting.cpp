#include "utils/system/log_model.hpp"

// The shared library's one function: prints the table with message.
__attribute__((visibility("default"))) int Greet(const char* message) {
  return utils::system::NewLogModel(message).Print() ? 1 : 0;
}
