-- The gateways that take the outbox's messages on to their recipients, one a
-- channel. The local backend comes with none: its outbox is the record of
-- what would have gone out, and nobody receives an SMS from it.
CREATE TABLE internal.outbox_gateways (
    channel text PRIMARY KEY CHECK (channel IN ('sms', 'email', 'push')),
    name text NOT NULL,
    connected_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON internal.outbox_gateways FROM PUBLIC;
