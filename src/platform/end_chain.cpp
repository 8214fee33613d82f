/*
 * Keeps end procedures on a stack and drains it before throwing the program's result.
 */
#include "platform/end_chain.h"

#include <utility>

namespace astrion {

void EndChain::AddEndProcedure(Procedure procedure) { procedures_.push_back(std::move(procedure)); }

void EndChain::RunEndProcedures() {
  while (!procedures_.empty()) {
    Procedure procedure = std::move(procedures_.back());
    // Gone before it runs, so a procedure calling EndProgram cannot re-enter itself.
    procedures_.pop_back();
    procedure();
  }
}

void EndChain::EndProgram(int exitCode, std::string errorLine) {
  EndProgram(ProgramEnd(exitCode, std::move(errorLine)));
}

void EndChain::EndProgram(ProgramEnd result) {
  // If a procedure throws, that exception leaves instead of `result`.
  RunEndProcedures();
  throw result;
}

}  // namespace astrion
