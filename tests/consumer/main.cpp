#include "utils/system/log_model.hpp"

int main() {
  const auto lm = logtable::system::NewLogModel("from an installed logtable");
  return lm.Print() ? 1 : 0;
}
