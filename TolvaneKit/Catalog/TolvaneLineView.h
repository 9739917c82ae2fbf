#pragma once
// The window "The Tolvane Line": the maker's applications, one row each with
// a download button, over the catalog model. While a refresh runs a busy bar
// stands where the list goes; after a failed refresh the error does, even
// though the model still holds older entries. The view refreshes the catalog
// each time it comes on screen and is laid out again on every change of the
// model. Every catalog string is shown as plain text. Without a catalog
// address the window says so and names the setting, and fetches nothing.
//
// A row's button opens the entry's "dmgURL" with the desktop's handler only
// when it is an https address (isOpenableDownload): a hostile catalog cannot
// start file: or custom-scheme handlers. Main thread only.

#include "platform/core/Published.h"

#include <QWidget>

#include <string>

class QVBoxLayout;

namespace platform {
class Workspace;
}

namespace tolvane::kit {

class TolvaneCatalog;
struct TolvaneCatalogEntry;

// An absolute https address with a host.
bool isOpenableDownload(const std::string& address);

// Opens `entry`'s download through `workspace` when isOpenableDownload
// allows it; returns whether it asked the workspace.
bool openDownload(const TolvaneCatalogEntry& entry, platform::Workspace& workspace);

class TolvaneLineView final : public QWidget {
public:
  static constexpr const char* title = "The Tolvane Line";
  static constexpr const char* loadErrorPrefix = "Couldn't load the catalog: ";
  static constexpr const char* noCatalogText =
      "No catalog is set. To list the maker's applications here, set \"TolvaneKit.CatalogURL\" in the "
      "application's settings file to the catalog's https address.";
  static constexpr int viewWidth = 420;

  // `catalog` and `workspace` must outlive the view.
  TolvaneLineView(TolvaneCatalog& catalog, platform::Workspace& workspace, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void rebuild();

  TolvaneCatalog& catalog_;
  platform::Workspace& workspace_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* body_ = nullptr;
  platform::Subscription changes_;
};

}  // namespace tolvane::kit
