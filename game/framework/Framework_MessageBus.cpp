// The message bus: `Message`, the queued publish-and-subscribe `MessageBus`,
// and the game's two scripts on the manager object's bus, `trigger_event`
// and `message_bus_subscribe`.
//   ---- Message
//   ---- MessageBus
//   ---- The game's bus
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(mEventQueue)
ZK_VARIABLE(mSubscribers)
ZK_VARIABLE(mMessageBus)
ZK_VARIABLE(mListeners)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Notify)
ZK_VARIABLE(Subscribe)
ZK_VARIABLE(Unsubscribe)
ZK_VARIABLE(Destroy)
ZK_VARIABLE(Update)
ZK_VARIABLE(Message)
ZK_VARIABLE(MessageBus)
ZK_VARIABLE(trigger_event)
ZK_VARIABLE(message_bus_subscribe)
ZK_FUNCTION(ds_queue_create)
ZK_FUNCTION(ds_queue_enqueue)
ZK_FUNCTION(ds_queue_dequeue)
ZK_FUNCTION(ds_queue_empty)
ZK_FUNCTION(ds_queue_destroy)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_find_index)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(variable_instance_exists)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)

// ---- Message

// function Message(evt, parameters) constructor {
//     self.evt = evt;
//     self.parameters = parameters;
// }
ZK_CONSTRUCTOR(Message) {
    fn.constructor();
    fn.line(2);
    fn.self[var::evt] = fn.arg(0);
    fn.line(3);
    fn.self[var::parameters] = fn.arg(1);
}

// ---- MessageBus

// Notify = function(evt, parameters) { ds_queue_enqueue(mEventQueue, new Message(evt, parameters)); };
ZK_METHOD(MessageBus, Notify) {
    fn.line(1);
    fn.call(fun::ds_queue_enqueue, fn.self[var::mEventQueue], zk::New(fn, zkc_Script_Message_code, fn.arg(0), fn.arg(1)));
}

// Subscribe = function(subscriber, evt) {
//     if (!variable_instance_exists(subscriber, "OnEvent") || subscriber.OnEvent == undefined)
//         throw "Error: OnEvent callback function not implemented.";
//     if (!ds_map_exists(mSubscribers, evt)) ds_map_set(mSubscribers, evt, ds_list_create());
//     ds_list_add(ds_map_find_value(mSubscribers, evt), subscriber);
// };
ZK_METHOD(MessageBus, Subscribe) {
    fn.line(2);
    if (!fn.call(fun::variable_instance_exists, fn.arg(0), ZK_STR("OnEvent")) ||
        fn.call(fun::is_undefined, zk::On(fn.arg(0))[var::OnEvent]))
        zk::Throw(ZK_STR("Error: OnEvent callback function not implemented."));
    fn.line(4);
    if (!fn.call(fun::ds_map_exists, fn.self[var::mSubscribers], fn.arg(1)))
        fn.call(fun::ds_map_set, fn.self[var::mSubscribers], fn.arg(1), fn.call(fun::ds_list_create));
    fn.line(5);
    fn.call(fun::ds_list_add, fn.call(fun::ds_map_find_value, fn.self[var::mSubscribers], fn.arg(1)), fn.arg(0));
}

// Unsubscribe = function(subscriber, evt) {
//     if (!ds_map_exists(mSubscribers, evt)) return;
//     var list = ds_map_find_value(mSubscribers, evt);
//     var index = ds_list_find_index(list, subscriber);
//     if (index == -1) return;
//     ds_list_delete(list, index);
// };
ZK_METHOD(MessageBus, Unsubscribe) {
    fn.line(2);
    if (!fn.call(fun::ds_map_exists, fn.self[var::mSubscribers], fn.arg(1))) return;
    fn.line(3);
    zk::Value list = fn.call(fun::ds_map_find_value, fn.self[var::mSubscribers], fn.arg(1));
    fn.line(4);
    zk::Value index = fn.call(fun::ds_list_find_index, list, fn.arg(0));
    fn.line(5);
    if (index == -1) return;
    fn.line(6);
    fn.call(fun::ds_list_delete, list, index);
}

// Destroy = function() {
//     var n = ds_map_size(mSubscribers);
//     var key = ds_map_find_first(mSubscribers);
//     for (var i = 0; i < n; i++) {
//         ds_list_destroy(ds_map_find_value(mSubscribers, key));
//         key = ds_map_find_next(mSubscribers, key);
//     }
//     ds_map_destroy(mSubscribers);
//     ds_queue_destroy(mEventQueue);
// };
ZK_METHOD(MessageBus, Destroy) {
    fn.line(2);
    zk::Value n = fn.call(fun::ds_map_size, fn.self[var::mSubscribers]);
    fn.line(3);
    zk::Value key = fn.call(fun::ds_map_find_first, fn.self[var::mSubscribers]);
    fn.line(4);
    for (zk::Value i = 0; i < n; ++i) {
        fn.line(5);
        fn.call(fun::ds_list_destroy, fn.call(fun::ds_map_find_value, fn.self[var::mSubscribers], key));
        fn.line(6);
        key = fn.call(fun::ds_map_find_next, fn.self[var::mSubscribers], key);
    }
    fn.line(8);
    fn.call(fun::ds_map_destroy, fn.self[var::mSubscribers]);
    fn.line(9);
    fn.call(fun::ds_queue_destroy, fn.self[var::mEventQueue]);
}

// Update = function() {
//     while (!ds_queue_empty(mEventQueue)) {
//         var message = ds_queue_dequeue(mEventQueue);
//         var list = ds_map_find_value(mSubscribers, message.evt);
//         if (list == undefined) continue;
//         var n = ds_list_size(list);
//         for (var i = 0; i < n && i < ds_list_size(list); i++) list[| i].OnEvent(message);
//     }
// };
// The walk keeps to the count read before delivery (a subscriber added
// meanwhile waits for the next message) and stops at the list's current end
// (one removed meanwhile shortens it).
ZK_METHOD(MessageBus, Update) {
    fn.line(2);
    while (!fn.call(fun::ds_queue_empty, fn.self[var::mEventQueue])) {
        fn.line(3);
        zk::Value message = fn.call(fun::ds_queue_dequeue, fn.self[var::mEventQueue]);
        fn.line(4);
        zk::Value list = fn.call(fun::ds_map_find_value, fn.self[var::mSubscribers], zk::On(message)[var::evt]);
        fn.line(5);
        if (Unset(list)) continue;
        fn.line(6);
        zk::Value n = fn.call(fun::ds_list_size, list);
        fn.line(7);
        for (zk::Value i = 0; i < n && i < fn.call(fun::ds_list_size, list); ++i)
            fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::OnEvent, message);
    }
}

// function MessageBus() constructor {
//     static ... (the five methods above)
//     mEventQueue = ds_queue_create();
//     mSubscribers = ds_map_create();
// }
ZK_CONSTRUCTOR(MessageBus) {
    fn.constructor({{var::Notify, zkc_Method_MessageBus_Notify},
                    {var::Subscribe, zkc_Method_MessageBus_Subscribe},
                    {var::Unsubscribe, zkc_Method_MessageBus_Unsubscribe},
                    {var::Destroy, zkc_Method_MessageBus_Destroy},
                    {var::Update, zkc_Method_MessageBus_Update}});
    fn.line(2);
    fn.self[var::mEventQueue] = fn.call(fun::ds_queue_create);
    fn.line(3);
    fn.self[var::mSubscribers] = fn.call(fun::ds_map_create);
}

// The unit's global code: Message = (the constructor); MessageBus = (the constructor);
ZK_GLOBAL_SCRIPT(MessageBus) {
    fn.line(1);
    zk::global[var::Message] = zk::MakeMethod(zkc_Script_Message);
    zk::global[var::MessageBus] = zk::MakeMethod(zkc_Script_MessageBus);
}

// ---- The game's bus

// function trigger_event(evt, parameters) {
//     if (instance_exists(o_GameManager)) o_GameManager.mMessageBus.Notify(evt, parameters);
// }
ZK_SCRIPT(trigger_event) {
    fn.line(2);
    if (!fn.call(fun::instance_exists, obj::o_GameManager)) return;
    zk::Value bus = zk::On(obj::o_GameManager.AsValue())[var::mMessageBus];
    fn.callOn(bus, var::Notify, fn.arg(0), fn.arg(1));
}
// The unit's global code: trigger_event = (the script);
ZK_GLOBAL_SCRIPT(trigger_event) {
    fn.line(1);
    zk::global[var::trigger_event] = zk::MakeMethod(zkc_Script_trigger_event);
}

void Post(const zk::Call& fn, GameEvent event, const zk::Value& parameters) {
    fn.call(zkc_Script_trigger_event, zk::Event(event), parameters);
}

// function message_bus_subscribe(listener) { ds_list_add(o_GameManager.mListeners, listener); }
ZK_SCRIPT(message_bus_subscribe) {
    fn.line(1);
    fn.call(fun::ds_list_add, zk::On(obj::o_GameManager.AsValue())[var::mListeners], fn.arg(0));
}
// The unit's global code: message_bus_subscribe = (the script);
ZK_GLOBAL_SCRIPT(message_bus_subscribe) {
    fn.line(1);
    zk::global[var::message_bus_subscribe] = zk::MakeMethod(zkc_Script_message_bus_subscribe);
}
