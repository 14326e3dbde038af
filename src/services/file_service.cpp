/*
 * Turns a page's "fs." call into a disk task on real paths and sends back its answer. Arguments
 * and scope are checked first on the calling thread, and a refusal there is answered at once, with
 * no task started. What passes is packed into a closure over file_ops, which run_task executes.
 * The answer then returns through post_to_main, so reply is not used on the worker.
 */
#include "services/file_service.hpp"

#include <memory>

#include "bridge/args.hpp"
#include "services/file_operations.hpp"

namespace nx {

bool FileService::handle(const PageCall& call, const CallOrigin&, const CallReply& reply) {
  const std::string& op = call.operation;
  if (!op.starts_with("fs.")) return false;

  using Work = std::function<Reply()>;
  Work work;
  // The first path's key depends on the operation, and the error text names that key.
  auto path_arg = read_string_arg(call.args, op == "fs.rename" ? "oldPath" : op == "fs.copyFile" ? "fromPath" : "path", op);
  if (!path_arg) {
    // A missing path is an error only for an operation handled here; any other name returns false
    // without a reply.
    if (op != "fs.exists" && op != "fs.stat" && op != "fs.mkdir" && op != "fs.readTextFile" && op != "fs.readFile" &&
        op != "fs.writeTextFile" && op != "fs.writeFile" && op != "fs.remove" && op != "fs.rename" &&
        op != "fs.readDir" && op != "fs.copyFile") {
      return false;
    }
    reply.fail(path_arg.error());
    return true;
  }
  const std::string shown = *path_arg;
  const std::string base = optional_string_arg(call.args, "base");
  auto real = env_.scope.resolve(shown, base);

  if (op == "fs.copyFile") {
    // Both paths on the call's one base, each checked against the scope like any other path.
    auto to_path = read_string_arg(call.args, "toPath", op);
    if (!to_path) {
      reply.fail(to_path.error());
      return true;
    }
    auto to = env_.scope.resolve(*to_path, base);
    if (!real || !to) {
      reply.fail(!real ? real.error() : to.error());
      return true;
    }
    work = [from = *real, to = *to, shown, shown_to = *to_path] { return file_ops::copy_file(from, shown, to, shown_to); };
  } else if (op == "fs.rename") {
    auto new_path = read_string_arg(call.args, "newPath", op);
    if (!new_path) {
      reply.fail(new_path.error());
      return true;
    }
    // Each side may override the shared base. A present but empty oldBase still counts as an
    // override, so presence is tested and not content.
    const std::string old_base = call.args.contains("oldBase") ? optional_string_arg(call.args, "oldBase") : base;
    const std::string new_base = call.args.contains("newBase") ? optional_string_arg(call.args, "newBase") : base;
    if (old_base != new_base) {
      reply.fail("failed to rename old path: " + shown + " to new path: " + *new_path +
                 " with error: both paths must be on the same base");
      return true;
    }
    // Resolved afresh, because real above was built on base, which oldBase may have replaced.
    auto from = env_.scope.resolve(shown, old_base);
    auto to = env_.scope.resolve(*new_path, new_base);
    if (!from || !to) {
      reply.fail(!from ? from.error() : to.error());
      return true;
    }
    work = [from = *from, to = *to, shown, shown_to = *new_path] { return file_ops::rename(from, shown, to, shown_to); };
  } else {
    if (!real) {
      reply.fail(real.error());
      return true;
    }
    // The closures below capture copies, since the task can run after this method has returned and
    // call is gone.
    const auto p = *real;
    const bool recursive = optional_flag_arg(call.args, "recursive");
    if (op == "fs.exists") work = [p] { return file_ops::exists(p); };
    else if (op == "fs.stat") work = [p, shown] { return file_ops::stat(p, shown); };
    else if (op == "fs.mkdir") work = [p, shown, recursive] { return file_ops::mkdir(p, shown, recursive); };
    else if (op == "fs.readTextFile") work = [p, shown] { return file_ops::read_text(p, shown); };
    else if (op == "fs.readFile" && call.answer_with_file) work = [p, shown] { return file_ops::open_bytes(p, shown); };
    else if (op == "fs.readFile") work = [p, shown] { return file_ops::read_bytes(p, shown); };
    else if ((op == "fs.writeTextFile" || op == "fs.writeFile") && call.mapped_body) {
      // The body is viewed through the captured mapped_body only when the task runs, so its bytes
      // are not copied here.
      work = [p, shown, mapped = call.mapped_body] { return file_ops::write(p, shown, mapped->bytes()); };
    } else if (op == "fs.writeTextFile" || op == "fs.writeFile") {
      // One copy of the body is shared, so copying the std::function does not duplicate the bytes.
      auto body = std::make_shared<std::string>(call.body);
      work = [p, shown, body] { return file_ops::write(p, shown, *body); };
    } else if (op == "fs.remove") work = [p, shown, recursive] { return file_ops::remove(p, shown, recursive); };
    else if (op == "fs.readDir") work = [p, shown] { return file_ops::read_dir(p, shown); };
    else return false;
  }

  env_.run_task([work = std::move(work), reply, post = env_.post_to_main] {
    // std::function needs a copyable callable; the shared pointer provides that and still lets the
    // answer be moved out.
    auto answer = std::make_shared<Reply>(work());
    post([reply, answer] { reply.send(std::move(*answer)); });
  });
  return true;
}

}  // namespace nx
