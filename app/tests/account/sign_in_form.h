// The sign-in form filled in as a user does (number, code, agreement), on a controller that reports to
// recording doubles.
#pragma once

#include "controller/login_controller.h"
#include "service/api/cloud_service_context.h"
#include "sign_in_doubles.h"
#include "support/recording_telemetry.h"

struct FilledSignInForm {
  explicit FilledSignInForm(const CloudServiceContext& cloud) : controller(cloud, view, chooser, telemetry) {
    controller.setMobileNumber(QStringLiteral("13800000001"));
    controller.setCode(QStringLiteral("123456"));
    controller.setAgreed(true);
  }

  SignInViewRecorder view;
  ScriptedAccountChooser chooser;
  RecordingTelemetry telemetry;
  LoginController controller;  // after the doubles it reports to
};
