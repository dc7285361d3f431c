#pragma once

// Entry to the host framework: GetModuleService()->GetContext() reaches the
// host's view models and channels by identifier.

#include <memory>

#include "framework/channel.h"
#include "framework/framework_export.h"
#include "framework/view_model.h"

namespace framework {
namespace module {

class IModuleContext {
 public:
  // A fresh attachment to the view model with that id, or null when the host
  // has none (the host has view model 99).
  virtual std::shared_ptr<ViewModel> GetViewModel(int id) = 0;
  // The host's channel with that id, or null (the host has channel 33).
  // Ask anew at each use: the host may withdraw it.
  virtual IChannel* GetChannel(int id) = 0;

 protected:
  ~IModuleContext() = default;
};

class IModuleService {
 public:
  virtual IModuleContext* GetContext() = 0;

 protected:
  ~IModuleService() = default;
};

// The process-wide service; never null.
QUORVIN_FRAMEWORK_API IModuleService* GetModuleService();

}  // namespace module
}  // namespace framework
