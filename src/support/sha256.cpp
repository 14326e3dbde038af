#include "support/sha256.hpp"

#include <glib.h>

#include <stdexcept>

namespace nx {

// GLib's checksum: GTK has it loaded already, where a crypto library would be loaded for the
// hash alone.
struct Sha256::Context {
  struct Free {
    void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
  };
  std::unique_ptr<GChecksum, Free> checksum{g_checksum_new(G_CHECKSUM_SHA256)};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (!context_->checksum) throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (bytes.empty()) return;
  g_checksum_update(context_->checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
}

std::string Sha256::finish_hex() {
  // Already 64 lower-case hexadecimal digits; the checksum is closed once read.
  return g_checksum_get_string(context_->checksum.get());
}

}  // namespace nx
