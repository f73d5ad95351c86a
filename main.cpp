#include "utils/system/log_model.hpp"

int main() {
  const utils::system::LogModel lm = utils::system::NewLogModel("Hello World");
  // Nothing is shown for a failed write, and the exit status stays 0.
  (void)lm.Print();
}
