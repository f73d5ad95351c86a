#include "utils/system/log_model.hpp"

int main() {
  const auto lm = utils::system::NewLogModel("from an installed logtable");
  return lm.Print() ? 1 : 0;
}
