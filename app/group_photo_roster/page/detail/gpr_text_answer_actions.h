// The two buttons of a dialog that answers the text of one field: "取消" closes without an answer, the
// accent "确定" or Enter in the field closes with the answer, by default the field's text trimmed. The
// field takes the focus once the dialog shows.
#pragma once

#include <QVariant>
#include <functional>

class ContentDialog;
class QLineEdit;
class QPushButton;

struct GprTextAnswerActions {
  QPushButton* cancel = nullptr;
  QPushButton* confirm = nullptr;
};

GprTextAnswerActions gprAddTextAnswerActions(ContentDialog& dialog, QLineEdit& field,
                                             std::function<QVariant()> answer = {});
