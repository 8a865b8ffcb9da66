package com.tavisk.corvane;

import android.app.AlarmManager;
import android.app.Notification;
import android.app.NotificationChannel;
import android.app.NotificationManager;
import android.app.PendingIntent;
import android.content.BroadcastReceiver;
import android.content.Context;
import android.content.Intent;
import android.content.SharedPreferences;
import android.media.AudioAttributes;
import android.net.Uri;
import android.os.Build;
import android.os.SystemClock;

// The app's local reminders: each is an alarm whose broadcast posts the notification.
// The request codes of the pending alarms are kept so that cancelAll can find them.
public class Reminders extends BroadcastReceiver {
    private static final String PREFS = "corvane.reminders";
    private static final String CODES = "codes";
    private static final String CHANNEL = "reminders";

    public static void cancelAll(Context context) {
        AlarmManager alarms = (AlarmManager) context.getSystemService(Context.ALARM_SERVICE);
        SharedPreferences prefs = context.getSharedPreferences(PREFS, Context.MODE_PRIVATE);
        for (String code : prefs.getString(CODES, "").split(",")) {
            if (code.isEmpty()) continue;
            alarms.cancel(pending(context, Integer.parseInt(code), null));
        }
        prefs.edit().putString(CODES, "").apply();
        ((NotificationManager) context.getSystemService(Context.NOTIFICATION_SERVICE)).cancelAll();
    }

    public static void schedule(Context context, long delayMs, String alert, int badge, String sound) {
        SharedPreferences prefs = context.getSharedPreferences(PREFS, Context.MODE_PRIVATE);
        int code = prefs.getInt("next", 1);
        Intent intent = new Intent(context, Reminders.class);
        intent.putExtra("alert", alert);
        intent.putExtra("badge", badge);
        intent.putExtra("sound", sound);
        AlarmManager alarms = (AlarmManager) context.getSystemService(Context.ALARM_SERVICE);
        alarms.set(AlarmManager.ELAPSED_REALTIME_WAKEUP, SystemClock.elapsedRealtime() + delayMs,
                   pending(context, code, intent));
        prefs.edit().putInt("next", code + 1).putString(CODES, prefs.getString(CODES, "") + code + ",").apply();
    }

    private static PendingIntent pending(Context context, int code, Intent intent) {
        if (intent == null) intent = new Intent(context, Reminders.class);
        return PendingIntent.getBroadcast(context, code, intent,
                                          PendingIntent.FLAG_UPDATE_CURRENT | PendingIntent.FLAG_IMMUTABLE);
    }

    @Override
    public void onReceive(Context context, Intent intent) {
        NotificationManager manager = (NotificationManager) context.getSystemService(Context.NOTIFICATION_SERVICE);
        String sound = intent.getStringExtra("sound");
        Uri soundUri = sound == null || sound.isEmpty() ? null
            : Uri.parse("android.resource://" + context.getPackageName() + "/raw/" + sound);
        Notification.Builder builder;
        if (Build.VERSION.SDK_INT >= 26) {
            NotificationChannel channel = new NotificationChannel(CHANNEL, "Reminders", NotificationManager.IMPORTANCE_DEFAULT);
            if (soundUri != null)
                channel.setSound(soundUri, new AudioAttributes.Builder()
                                               .setUsage(AudioAttributes.USAGE_NOTIFICATION).build());
            manager.createNotificationChannel(channel);
            builder = new Notification.Builder(context, CHANNEL);
        } else {
            builder = new Notification.Builder(context);
            if (soundUri != null) builder.setSound(soundUri);
        }
        Intent open = context.getPackageManager().getLaunchIntentForPackage(context.getPackageName());
        builder.setContentTitle(context.getApplicationInfo().loadLabel(context.getPackageManager()))
            .setContentText(intent.getStringExtra("alert"))
            .setSmallIcon(context.getApplicationInfo().icon)
            .setNumber(intent.getIntExtra("badge", 0))
            .setAutoCancel(true)
            .setContentIntent(PendingIntent.getActivity(context, 0, open, PendingIntent.FLAG_IMMUTABLE));
        manager.notify((int) SystemClock.elapsedRealtime(), builder.build());
    }
}
