// Named steps that print their outcome and time; a failed step ends the run,
// as the steps after it build on it.
export function Steps() {
  const steps = { failures: 0 };
  steps.Step = async (name, body) => {
    const started = Date.now();
    try {
      await body();
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      ++steps.failures;
      console.log(`FAIL ${name}\n${error.stack || error}`);
      throw error;
    }
  };
  return steps;
}
