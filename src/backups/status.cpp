#include "backups/status.hpp"

namespace commands {

Json to_json(const BackupStatus& status) {
  Json out = Json::object();
  out["folder"] = status.folder;
  out["defaultFolder"] = status.default_folder;
  Json recent = Json::array();
  for (const auto& backup : status.recent) recent.push_back(backups::to_json(backup));
  out["recent"] = std::move(recent);
  out["daysSince"] = status.days_since ? Json(*status.days_since) : Json(nullptr);
  out["due"] = status.due;
  return out;
}

BackupStatus backup_status(const BackupFolder& folder, backups::BackupHistory history) {
  return BackupStatus{folder.path.string(), folder.is_default, std::move(history.recent), history.days_since,
                      history.due};
}

}  // namespace commands
