-- A technician's feed reads his newest entries in the feed's order (newest
-- first, the id between entries of one instant) straight from these.
DROP INDEX internal.activity_log_technician_idx;
DROP INDEX internal.activity_log_actor_idx;
CREATE INDEX activity_log_technician_idx ON internal.activity_log (technician_id, created_at DESC, id);
CREATE INDEX activity_log_actor_idx ON internal.activity_log (actor_id, created_at DESC, id);
