// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class ChildProcess;

// Expects the processor time of a child that keeps the processor busy to grow while it
// works (read for up to 30 s), and to have no reading once the child is ended.
void expectProcessorTimeGrowsUntilEnded(ChildProcess& busyChild);
