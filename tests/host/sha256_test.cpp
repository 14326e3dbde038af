// SHA-256 as the download checks a package with it: known digests, whatever the pieces fed.
#include <gtest/gtest.h>

#include <string>

#include "support/sha256.hpp"

namespace nx {
namespace {

// Feeds each input in pieces of several sizes and expects the same published digest. Pieces of 63
// and 64 bytes fall just short of and exactly on SHA-256's 64-byte block, so both the buffered and
// the whole-block paths run.
TEST(Sha256, KnownDigestsInAnyPieces) {
  const struct {
    std::string input;
    std::string hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string("\0\xff\x80\n", 4), "6d6f7836f1e146dc0204afb5133dae52fdc05603d8ac2dc793b481b0e0829fd1"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65536}}) {
      SCOPED_TRACE(c.input.substr(0, 16) + " in pieces of " + std::to_string(piece));
      Sha256 sha;
      // substr shortens the last piece to what is left; empty input skips the loop.
      for (std::size_t at = 0; at < c.input.size(); at += piece) sha.update(std::string_view(c.input).substr(at, piece));
      // An empty update must leave the digest unchanged.
      sha.update({});
      EXPECT_EQ(sha.finish_hex(), c.hex);
    }
  }
}

}  // namespace
}  // namespace nx
