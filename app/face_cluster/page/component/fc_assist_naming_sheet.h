// The assist-naming exchange workbook of a face-clustering project, written step by step: the header, one
// row per person (project id and person id as text, the name left empty), the avatars as 147-pixel
// pictures in column C, then the column and row layout with the id columns hidden.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

#include "app_export.h"

class APP_EXPORT FcAssistNamingSheet {
 public:
  static constexpr int kAvatarPixels = 147;
  static constexpr int kHeaderPixels = 30;
  static constexpr double kNameColumnChars = 20;

  // A workbook with the sheet "Sheet1" and its header row.
  static std::expected<FcAssistNamingSheet, QString> create();

  FcAssistNamingSheet(FcAssistNamingSheet&&) noexcept;
  FcAssistNamingSheet& operator=(FcAssistNamingSheet&&) noexcept;
  ~FcAssistNamingSheet();

  // The k-th person (from 1) on worksheet row k + 1.
  std::expected<void, QString> writePerson(int k, std::int64_t projectId, std::int64_t personId);
  // The picture of the k-th person's row.
  std::expected<void, QString> insertAvatar(int k, const QByteArray& picture);
  // Column widths, row heights for `personCount` rows and the hidden id columns.
  std::expected<void, QString> finishLayout(int personCount);
  // The workbook's bytes; the sheet cannot be written to afterwards.
  std::expected<QByteArray, QString> toBytes();

 private:
  struct State;
  explicit FcAssistNamingSheet(std::unique_ptr<State> state);

  std::unique_ptr<State> _state;
};
