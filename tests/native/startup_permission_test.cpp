// The main window's permission rule: audio capture only, the rest left to the web view.
#include <gtest/gtest.h>

#include "lib/startup.hpp"

namespace scriptor {
namespace {

using framework::PermissionAnswer;
using framework::PermissionKind;

TEST(PermissionRequest, OnlyTheMicrophoneIsGranted) {
  const std::pair<PermissionKind, PermissionAnswer> cases[] = {
      {PermissionKind::Microphone, PermissionAnswer::Allow},
      {PermissionKind::Camera, PermissionAnswer::Default},
      {PermissionKind::CameraAndMicrophone, PermissionAnswer::Default},
      {PermissionKind::ScreenCapture, PermissionAnswer::Default},
      {PermissionKind::Geolocation, PermissionAnswer::Default},
      {PermissionKind::Notification, PermissionAnswer::Default},
      {PermissionKind::PointerLock, PermissionAnswer::Default},
      {PermissionKind::Other, PermissionAnswer::Default},
  };
  for (const auto& [kind, answer] : cases) EXPECT_EQ(on_permission_request(nullptr, kind), answer);
}

}  // namespace
}  // namespace scriptor
