// Downloads one published pack into pack-downloads and answers its path once its SHA-256 matches
// the service's checksum. Calls for one pack id run one after another: two at once would share
// the staging and final names, and one could rename the other's half-written file as verified.
#include <map>
#include <memory>
#include <mutex>

#include "bridge/args.hpp"
#include "commands/commands.hpp"
#include "commands/pack_download.hpp"
#include "commands/pack_download_rules.hpp"

namespace nx::commands {
namespace {

// One mutex per pack id while any call for it runs; gone when the last such call ends.
class PackLocks {
 public:
  std::shared_ptr<std::mutex> lock_for(const std::string& id) {
    std::lock_guard guard(mutex_);
    std::erase_if(locks_, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = locks_[id];
    auto lock = slot.lock();
    if (!lock) {
      lock = std::make_shared<std::mutex>();
      slot = lock;
    }
    return lock;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<std::mutex>> locks_;
};

PackLocks& pack_locks() {
  static PackLocks locks;
  return locks;
}

}  // namespace

CommandResult download_owned_pack(const CommandEnv& env, const nlohmann::json& args) {
  auto pack_id = read_string_arg(args, "packId", "download_owned_pack");
  if (!pack_id) return fail(pack_id.error());
  if (!pack_download::is_valid_pack_id(*pack_id)) return fail(std::string(pack_download::text::kInvalidPack));

  const auto lock = pack_locks().lock_for(*pack_id);
  std::lock_guard serial(*lock);
  try {
    auto path = pack_download::download({
        .pack_id = *pack_id,
        .base_url = pack_download::server_base_url(env.env),
        .data_dir = find_app_local_data_dir(env.env),
    });
    if (!path) return fail(path.error());
    return nlohmann::json(*path);
  } catch (const std::exception&) {
    return fail(std::string(pack_download::text::kNotDownloaded));
  }
}

}  // namespace nx::commands
