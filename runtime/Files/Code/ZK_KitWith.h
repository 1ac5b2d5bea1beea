// The compiled-code kit: with blocks and script exceptions.
//
//   // with (target) { hp -= 1; }
//   for (zk::Self self : zk::With(fn, target)) {
//       fn.self[var::hp] -= 1;           // fn.self is `self`, fn.other the enclosing self
//   }
//
//   ZK_WITH(target) { ... }             // the same, the body using fn.self only
//
// The block visits what the target designates (VM_ExecWith.h) in the
// runtime's order. However the loop is left (its end, a break, a return or an
// exception) the block's list is freed and fn.self and fn.other are put back.
//
//   // try { risky(); } catch (e) { show(e.message); }
//   try {
//       fn.call(zkc_Script_risky);
//   } catch (const zk::Exception& caught) {
//       const zk::Value& e = zk::Caught(caught);
//       ...
//   }
//   // throw value;
//   zk::Throw(value);
//
// Everything a call changes on the way (the frame chain, the collector's
// context stack, the current built-in, with blocks) is put back as the
// exception passes, so the catch block runs in its own function's state.
#pragma once
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecWith.h"
#include "Code/ZK_KitCall.h"

namespace zk {

using Exception = QBZKCException;

// The value a catch block names: a runtime error's report struct or the
// thrown value.
inline const Value& Caught(const Exception& exception) { return As(exception.GetValue()); }

// throw value;
[[noreturn]] inline void Throw(const Value& value) { throw Exception(value); }

// One with block over the target, run as a range loop.
class With {
public:
    With(Call& fn, const RValue& target) : m_self(fn.self.Address()), m_other(fn.other.Address()) {
        m_running = VM_WithBegin(&m_state, m_self, m_other, &target) > 0;
    }
    ~With() {
        VM_WithEnd(&m_state, m_self, m_other);
        WithIterator_Free(&m_state);
    }
    With(const With&) = delete;
    With& operator=(const With&) = delete;

    struct End {};
    class Iterator {
    public:
        explicit Iterator(With* block) : m_block(block) {}
        bool operator!=(End) const { return m_block->m_running; }
        void operator++() { m_block->m_running = VM_WithNext(&m_block->m_state, m_block->m_self); }
        Self operator*() const { return Self(*m_block->m_self); }

    private:
        With* m_block;
    };
    Iterator begin() { return Iterator(this); }
    End end() { return End{}; }

private:
    WithState m_state;
    CInstance** m_self;
    CInstance** m_other;
    bool m_running = false;
};

}  // namespace zk

// with (target) { body }, for a body that names its instance through fn.self.
#define ZK_WITH(target) for ([[maybe_unused]] ::zk::Self zk_with_self : ::zk::With(fn, (target)))
