import { readFileSync, readdirSync } from 'node:fs';

const kTicksPerSecond = 100;  // USER_HZ on Linux

// CPU seconds (user + system) and voluntary context switches (a thread
// going to sleep, so one wake-up each) of the renderer processes of the
// chromium that runs on `profile` (the machine may run other browsers):
// every thread of the page, audio included. The renderer of the browser's
// own user interface is not the page's: it does work of its own about half a
// minute after the start, whatever the page does.
export function RendererCost(profile) {
  const processes = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processes.set(entry, { command, parent: fields[1], cpu: (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond });
    } catch {
      // gone meanwhile
    }
  }
  const browser = [...processes].find(([, p]) => p.command.includes(profile) && !p.command.includes('--type='));
  const ours = (pid) => {
    for (let at = pid; at && at !== '0' && at !== '1'; at = processes.get(at)?.parent) {
      if (browser && at === browser[0]) return true;
    }
    return false;
  };
  let cpu = 0;
  let wakeUps = 0;
  for (const [pid, p] of processes) {
    if (!p.command.includes('--type=renderer') || p.command.includes('--top-chrome-webui') || !ours(pid)) continue;
    cpu += p.cpu;
    try {
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
        wakeUps += Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);
      }
    } catch {
      // gone meanwhile
    }
  }
  return { cpu, wakeUps };
}
