// SHA-256 fed piece by piece, so a download is hashed as it arrives and never held whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nx {

class Sha256 {
 public:
  Sha256();  // throws std::runtime_error when the library cannot start a digest
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // 64 lower-case hexadecimal digits; the state cannot be fed afterwards.
  std::string finish_hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace nx
