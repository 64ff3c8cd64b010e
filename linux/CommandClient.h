// `quorvelle --toggle` and the like: a command sent to the instance's
// socket, its answer awaited with a deadline; only a peer of our own user is
// spoken to.
#pragma once

#include <string>

#include "form/CommandLine.h"
#include "form/StartUp.h"

namespace quorvelle::qt {

using Delivery = quorvelle::Delivery;
// `outcome`: what the instance made of a delivered command.
Delivery SendToInstance(const std::string& path, ControlCommand command, CommandOutcome& outcome);

}  // namespace quorvelle::qt
