// The choice of the web engine's renderer from the environment and the machine's render nodes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/web_renderer.hpp"

namespace nx {
namespace {

// Checks two separate decisions: whether the CPU renderer is wanted, given an environment and a
// yes or no about render nodes, and whether a folder holds a usable render node. The first gets
// its variables from a map through env_of, so the real environment plays no part. The second looks
// at real files in a temporary folder.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    if (auto it = vars.find(name); it != vars.end()) return it->second;
    return std::nullopt;
  };
}

TEST(WebRenderer, CpuRendererOnlyWhereGlWouldBeSoftwareAndTheUserSaidNothing) {
  struct Case {
    std::map<std::string, std::string> env;
    bool render_node;
    bool wanted;
  };
  // LIBGL_ALWAYS_SOFTWARE counts unless it is empty, 0 or false, but turning it off does not help
  // a machine without a render node. A WEBKIT_SKIA_ENABLE_CPU_RENDERING that is merely present,
  // even empty or 1, gives false: the choice is then left to that setting.
  const Case cases[] = {
      {{}, false, true},
      {{}, true, false},
      {{{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true, true},
      {{{"LIBGL_ALWAYS_SOFTWARE", "true"}}, true, true},
      {{{"LIBGL_ALWAYS_SOFTWARE", "YES"}}, true, true},
      {{{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, false},
      {{{"LIBGL_ALWAYS_SOFTWARE", "false"}}, true, false},
      {{{"LIBGL_ALWAYS_SOFTWARE", ""}}, true, false},
      {{{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false, true},
      {{{"GALLIUM_DRIVER", "llvmpipe"}}, true, true},
      {{{"GALLIUM_DRIVER", "softpipe"}}, true, true},
      {{{"GALLIUM_DRIVER", "radeonsi"}}, true, false},
      // The user's own setting wins, whatever it says.
      {{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, false, false},
      {{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", ""}}, false, false},
      {{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}}, true, false},
      {{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}, true, false},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& [k, v] : c.env) label += k + "=" + v + " ";
    EXPECT_EQ(wants_cpu_web_renderer(env_of(c.env), c.render_node), c.wanted)
        << label << (c.render_node ? "with" : "without") << " a render node";
  }
}

class RenderNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nx-dri-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Makes an ordinary file of one byte, so these tests rely on the name and the access rights, not
  // on a real device.
  void touch(const std::string& name) { std::ofstream(dir_ / name).put('\0'); }
  std::filesystem::path dir_;
};

TEST_F(RenderNodes, OnlyARenderNodeCounts) {
  // A missing folder has to answer false, not throw.
  EXPECT_FALSE(usable_render_node_exists(dir_ / "missing"));
  EXPECT_FALSE(usable_render_node_exists(dir_));
  touch("card0");
  touch("by-path");
  EXPECT_FALSE(usable_render_node_exists(dir_));  // a display node alone draws nothing off-screen
  touch("renderD128");
  EXPECT_TRUE(usable_render_node_exists(dir_));
}

TEST_F(RenderNodes, ANodeThisProcessCannotOpenDoesNotCount) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any node";
  touch("renderD128");
  // Replaces all permissions with read for the owner, so being readable is not enough: the node
  // must be writable too.
  std::filesystem::permissions(dir_ / "renderD128", std::filesystem::perms::owner_read);
  EXPECT_FALSE(usable_render_node_exists(dir_));
}

}  // namespace
}  // namespace nx
