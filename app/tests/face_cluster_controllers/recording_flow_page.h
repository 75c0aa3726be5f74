// The part of a fake flow page that every flow shares: it counts as open until `open` is cleared and keeps
// the notices it was asked to show as "title/content". A flow's fake adds the dialogs of its own Page.
#pragma once

#include <QString>

#include <vector>

#include "face_cluster/flow/fc_flow_page.h"

class RecordingFlowPage : public virtual FcFlowPage {
 public:
  bool isOpen() const override { return open; }
  void showNotice(const InfoBarOptions& notice) override { notices.push_back(notice.title + u'/' + notice.content); }

  bool open = true;
  std::vector<QString> notices;
};
